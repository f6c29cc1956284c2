/*
 * Builds the tabbed data-safety dialog for one school: back up, restore, repair or delete a
 * school, change the database password, pick the data and backup folders, and move to a server.
 * ShowBackup closes the open school, runs Execute and then reopens the school. Execute shows or
 * hides tabs according to m_database and the read-only and portable flags, fills the list and
 * labels, and writes AutoBackup back only on accept. Long operations are wrapped in
 * setBusy(true/false), which the server page also drives through busyChanged. Folder choices write
 * into the shared TKVProg, and refreshLabels and fillDatabaseList then read it again.
 */
#include "safety/fKVDBBackup.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVSound.h"
#include "core/Progini.h"
#include "core/widgets/KVProgressPanel.h"
#include "model/Data.h"
#include "model/fKVPasswordSet.h"
#include "safety/KVBackup.h"
#include "safety/KVRestore.h"
#include "safety/KVSchoolUpkeep.h"
#include "safety/fKVServerMove.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The duration hint shown on both the Sichern and the Wiederherstellen tab.
const QString kDauer = QStringLiteral("Bei großen Datenbanken kann der Vorgang einige Minuten dautern");

// The Qt parent owns and later deletes the new button; the object name matches the member that
// stores it.
QPushButton *button(const char *name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// A label that reads like text and reacts to a click.
QLabel *clickableLabel(const char *name, QWidget *parent)
{
    // Rich text is needed so the anchor from linkText is rendered and a click emits linkActivated.
    QLabel *l = label(name, QString(), parent);
    l->setTextFormat(Qt::RichText);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QString linkText(const QString &text)
{
    // The anchor is styled black and not underlined, so it looks like plain text. The text is
    // HTML-escaped, so a name containing '<' or '&' is shown literally. The "#" target is ignored
    // by every handler.
    return QStringLiteral("<a href=\"#\" style=\"color:black; text-decoration:none\">") + text.toHtmlEscaped()
        + QStringLiteral("</a>");
}

// A folder shortened with an ellipsis in the middle to the width of its label, in full as the hint.
void showFolder(QLabel *target, const QString &folder)
{
    const QString native = QDir::toNativeSeparators(folder);
    // A label that has not been laid out yet may report a tiny width. The floor of 320 keeps the
    // text readable: a width of 100 still elides to 320 pixels.
    target->setText(target->fontMetrics().elidedText(native, Qt::ElideMiddle, qMax(target->width(), 320)));
    target->setToolTip(native);
}

void showTask(TKVPromptIcon icon, const QString &instruction, const QString &content, const QString &title = {})
{
    TKVTaskDialog dialog;
    // An empty title falls back to the product name.
    dialog.title = title.isEmpty() ? KVProg().ProductName : title;
    dialog.icon = icon;
    dialog.instruction = instruction;
    dialog.content = content;
    KVPrompt().taskDialog(dialog);
}

} // namespace

// Builds every tab up front. prepareTabs, called from Execute, later decides which tabs are
// visible, so widget creation never depends on the program state.
TfrmKVDBBackup::TfrmKVDBBackup(TKVProg &prog, TdmData &data, QWidget *parent)
    : QDialog(parent)
    , m_prog(prog)
    , m_data(data)
{
    setObjectName(QStringLiteral("frmKVDBBackup"));
    setWindowTitle(QStringLiteral(" Datensicherung"));
    pcBackup = new QTabWidget(this);
    pcBackup->setObjectName(QStringLiteral("pcBackup"));
    // Each create* function fills the member widgets that prepareTabs, refreshLabels and setBusy
    // use later. All of them must run before Execute.
    tbsSichern = createSichern();
    tbsWiederherstellen = createWiederherstellen();
    tbsReparieren = createReparieren();
    tbsKennwort = createKennwort();
    tbsSpeichern = createSpeichern();
    pcBackup->addTab(tbsSichern, QStringLiteral("Sichern"));
    pcBackup->addTab(tbsWiederherstellen, QStringLiteral("Wiederherstellen"));
    pcBackup->addTab(tbsReparieren, QStringLiteral("Reparieren"));
    pcBackup->addTab(tbsKennwort, QStringLiteral("Kennwort"));
    pcBackup->addTab(tbsSpeichern, QStringLiteral("Speichern"));

    // The progress panel must exist before the server page is built, because the page receives it
    // by reference and reports into it.
    m_progress = new TKVProgressPanel(this);
    // The server page is created without a parent; addTab below reparents it into the tab widget.
    tbsServer = new TKVServerMovePage(m_prog, m_data, *m_progress);
    pcBackup->addTab(tbsServer, QStringLiteral("Server"));
    // Server work locks and unlocks the same buttons as the local operations by reusing setBusy.
    connect(tbsServer, &TKVServerMovePage::busyChanged, this, &TfrmKVDBBackup::setBusy);
    btSchliessen = button("btSchliessen", QStringLiteral("Schließen"), this);
    // Closing through this button accepts the dialog, which is what lets Execute store the
    // AutoBackup choice. Closing the window any other way rejects it.
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addStretch(0);
    bottom->addWidget(btSchliessen, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcBackup, 1);
    layout->addLayout(bottom);
    resize(620, 440);
}

QWidget *TfrmKVDBBackup::createSichern()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsSichern"));
    lbDatenbank = clickableLabel("lbDatenbank", page);
    QFont bold = lbDatenbank->font();
    bold.setBold(true);
    lbDatenbank->setFont(bold);
    // Clicking the bold database name shows its full path in a message box.
    connect(lbDatenbank, &QLabel::linkActivated, this, [this] {
        KVPrompt().message(QDir::toNativeSeparators(JoinPath(m_prog.DataFolder(), m_database)), m_prog.ProductName);
    });
    btSichern = button("btSichern", QStringLiteral(" Sichern"), page);
    connect(btSichern, &QPushButton::clicked, this, &TfrmKVDBBackup::MakeBackup);

    // Beyond the plain archive: a backup that only opens with its password.
    cbVerschluesseln = new QCheckBox(QStringLiteral("Sicherungsdatei mit Kennwort verschlüsseln (AES-256)"), page);
    cbVerschluesseln->setObjectName(QStringLiteral("cbVerschluesseln"));
    // Both password fields start disabled and become usable only while encryption is checked.
    // Every keystroke re-evaluates whether Sichern may be pressed.
    edKennwort = new QLineEdit(page);
    edKennwort->setObjectName(QStringLiteral("edKennwort"));
    edKennwort2 = new QLineEdit(page);
    edKennwort2->setObjectName(QStringLiteral("edKennwort2"));
    for (QLineEdit *edit : {edKennwort, edKennwort2}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setEnabled(false);
        connect(edit, &QLineEdit::textChanged, this, &TfrmKVDBBackup::updateBackupButton);
    }
    edKennwort->setToolTip(QStringLiteral("Ohne dieses Kennwort lässt sich die Sicherungsdatei nicht wiederherstellen."));
    // Toggling encryption also re-runs the button check, so unticking it frees Sichern even when
    // the fields hold mismatched text.
    connect(cbVerschluesseln, &QCheckBox::toggled, this, [this](bool on) {
        edKennwort->setEnabled(on);
        edKennwort2->setEnabled(on);
        updateBackupButton();
    });
    auto *password = new QFormLayout;
    password->addRow(QStringLiteral("Kennwort"), edKennwort);
    password->addRow(QStringLiteral("Wiederholung"), edKennwort2);

    // This checkbox is read back only in Execute after the dialog is accepted.
    cbAutoBackup = new QCheckBox(QStringLiteral("  Beim Programmende Hinweis zur Datensicherung anzeigen"), page);
    cbAutoBackup->setObjectName(QStringLiteral("cbAutoBackup"));
    lbSicherungsordner = label("lbSicherungsordner", QString(), page);
    auto *btStandardOrdner = button("btStandardOrdner", QStringLiteral("Standard-Sicherungsordner festlegen"), page);
    // The same handler serves the "..." button on the Speichern tab, so both backup-folder labels
    // stay in step.
    connect(btStandardOrdner, &QPushButton::clicked, this, &TfrmKVDBBackup::chooseBackupFolder);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lbDatenbank);
    layout->addWidget(new QLabel(kDauer, page));
    layout->addWidget(btSichern, 0, Qt::AlignLeft);
    layout->addWidget(cbVerschluesseln);
    layout->addLayout(password);
    layout->addStretch(1);
    layout->addWidget(new QLabel(QStringLiteral("Sicherungsordner:"), page));
    layout->addWidget(lbSicherungsordner);
    layout->addWidget(btStandardOrdner, 0, Qt::AlignLeft);
    layout->addWidget(cbAutoBackup);
    return page;
}

QWidget *TfrmKVDBBackup::createWiederherstellen()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsWiederherstellen"));
    auto *warning = new QLabel(QStringLiteral("Die Wiederherstellungsfunktion kann nicht zum Zusammenfügen von Daten aus einzelnen Datenbanken verwendet werden. Verwenden Sie für diesen Zweck die Datenaustauschfunktionen."),
                               page);
    warning->setWordWrap(true);
    btWiederherstellen = button("btWiederherstellen", QStringLiteral(" Wiederherstellen"), page);
    connect(btWiederherstellen, &QPushButton::clicked, this, &TfrmKVDBBackup::RestoreBackup);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(kDauer, page));
    layout->addWidget(btWiederherstellen, 0, Qt::AlignLeft);
    layout->addWidget(warning);
    layout->addStretch(1);
    return page;
}

QWidget *TfrmKVDBBackup::createReparieren()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsReparieren"));
    lbDatenbanken = new QListWidget(page);
    lbDatenbanken->setObjectName(QStringLiteral("lbDatenbanken"));
    btReparieren = button("btReparieren", QStringLiteral(" Reparieren"), page);
    btLoeschen = button("btLoeschen", QStringLiteral("Löschen"), page);
    connect(btReparieren, &QPushButton::clicked, this, &TfrmKVDBBackup::RepairDatabase);
    connect(btLoeschen, &QPushButton::clicked, this, &TfrmKVDBBackup::DeleteDatabase);
    // Repair needs only a selected row. Delete also needs a writable program. Clearing the list
    // gives row -1 and disables both buttons.
    connect(lbDatenbanken, &QListWidget::currentRowChanged, this, [this](int row) {
        btReparieren->setEnabled(row >= 0);
        btLoeschen->setEnabled(row >= 0 && !m_prog.ReadOnly);
    });
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btReparieren);
    buttons->addWidget(btLoeschen);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(lbDatenbanken, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget *TfrmKVDBBackup::createKennwort()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsKennwort"));
    lbKennwortDatenbank = label("lbKennwortDatenbank", QString(), page);
    btAendern = button("btAendern", QStringLiteral("Ändern"), page);
    // The database password can be changed only after the admin password has been confirmed.
    connect(btAendern, &QPushButton::clicked, this, [this] {
        if (m_prog.CheckAdminPassword())
            AskNewDatabasePassword(m_data);
    });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Datenbankkennwort"), page));
    layout->addWidget(lbKennwortDatenbank);
    layout->addWidget(btAendern, 0, Qt::AlignLeft);
    layout->addStretch(1);
    return page;
}

QWidget *TfrmKVDBBackup::createSpeichern()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsSpeichern"));
    rbStandard = new QRadioButton(QStringLiteral(" <Standardordner>"), page);
    rbStandard->setObjectName(QStringLiteral("rbStandard"));
    rbProgramm = new QRadioButton(QStringLiteral(" ") + QDir::toNativeSeparators(QStringLiteral("<Programmordner>/Daten"))
                                     + QStringLiteral("   (bei USB-Stick-Version)"), page);
    rbProgramm->setObjectName(QStringLiteral("rbProgramm"));
    rbEigene = new QRadioButton(QStringLiteral(" <Eigene Dateien>"), page);
    rbEigene->setObjectName(QStringLiteral("rbEigene"));
    rbAnderer = new QRadioButton(QStringLiteral(" anderer Ordner:"), page);
    rbAnderer->setObjectName(QStringLiteral("rbAnderer"));
    // Maps each radio button to its data-folder code: empty for the standard folder, then "P", "E"
    // and "A". ChooseDataFolder interprets these codes.
    const QList<QPair<QRadioButton *, QString>> choices{
        {rbStandard, QString()}, {rbProgramm, QStringLiteral("P")}, {rbEigene, QStringLiteral("E")}, {rbAnderer, QStringLiteral("A")}};
    // The clicked signal is used rather than toggled, so the setChecked calls in Execute select a
    // button without changing the data folder.
    for (const auto &[radio, code] : choices)
        connect(radio, &QRadioButton::clicked, this, [this, code] { ChooseDataFolder(code); });

    lbDatenordner = label("lbDatenordner", QString(), page);
    lbDatenordner->setFrameShape(QFrame::StyledPanel);
    btDatenordner = button("btDatenordner", QStringLiteral("..."), page);
    connect(btDatenordner, &QPushButton::clicked, this, &TfrmKVDBBackup::browseDataFolder);
    lbSicherungsordner2 = label("lbSicherungsordner2", QString(), page);
    lbSicherungsordner2->setFrameShape(QFrame::StyledPanel);
    btSicherungsordner = button("btSicherungsordner", QStringLiteral("..."), page);
    connect(btSicherungsordner, &QPushButton::clicked, this, &TfrmKVDBBackup::chooseBackupFolder);
    lbDatenpfad = clickableLabel("lbDatenpfad", page);
    // The path link and the button below both open the data folder, and both go through
    // openFolder's admin-password check.
    connect(lbDatenpfad, &QLabel::linkActivated, this, [this] { openFolder(m_prog.DataFolder()); });

    auto *btDatenordnerOeffnen = button("btDatenordnerOeffnen", QStringLiteral("Datenordner öffnen"), page);
    connect(btDatenordnerOeffnen, &QPushButton::clicked, this, [this] { openFolder(m_prog.DataFolder()); });
    auto *btSicherungsordnerOeffnen = button("btSicherungsordnerOeffnen", QStringLiteral("Sicherungsordner öffnen"), page);
    connect(btSicherungsordnerOeffnen, &QPushButton::clicked, this, [this] {
        // When the configured backup folder is not an existing directory, this falls back to
        // "Backup/" under the data folder, the same rule refreshLabels uses.
        openFolder(QFileInfo(m_prog.BackupFolder()).isDir() ? m_prog.BackupFolder()
                                                            : JoinPath(m_prog.DataFolder(), QStringLiteral("Backup/")));
    });
    auto *btHilfe = button("btHilfe", QStringLiteral("Hilfe"), page);
    connect(btHilfe, &QPushButton::clicked, this, &TfrmKVDBBackup::showHelp);

    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Datenordner"), page), 0, 0, 1, 3);
    grid->addWidget(rbStandard, 1, 0, 1, 3);
    grid->addWidget(rbProgramm, 2, 0, 1, 3);
    grid->addWidget(rbEigene, 3, 0, 1, 3);
    grid->addWidget(rbAnderer, 4, 0);
    grid->addWidget(lbDatenordner, 4, 1);
    grid->addWidget(btDatenordner, 4, 2);
    grid->addWidget(lbDatenpfad, 5, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Sicherungsordner:"), page), 6, 0);
    grid->addWidget(lbSicherungsordner2, 6, 1);
    grid->addWidget(btSicherungsordner, 6, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btDatenordnerOeffnen);
    buttons->addWidget(btSicherungsordnerOeffnen);
    buttons->addStretch(1);
    buttons->addWidget(btHilfe);
    grid->addLayout(buttons, 7, 0, 1, 3);
    // Column 1 holds the folder labels and takes the spare width. The empty row 8 absorbs the
    // extra height and keeps the controls at the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(8, 1);
    return page;
}

// Returns true only when the dialog was accepted. An empty databaseName means no school is open,
// which hides the school-bound tabs.
bool TfrmKVDBBackup::Execute(const QString &databaseName)
{
    m_database = databaseName;
    prepareTabs();
    if (m_prog.Portable) {
        setWindowTitle(QStringLiteral(" ") + m_prog.ProductName + QStringLiteral("  (P) - Datensicherung"));
        // In the portable build the data always lives in the program folder, so every other folder
        // choice and both folder pickers are disabled.
        rbProgramm->setChecked(true);
        for (QWidget *widget : std::initializer_list<QWidget *>{rbStandard, rbEigene, rbAnderer, btDatenordner,
                                                                btSicherungsordner, lbDatenordner, lbSicherungsordner2})
            widget->setEnabled(false);
    } else {
        setWindowTitle(QStringLiteral(" ") + m_prog.ProductName + QStringLiteral(" - Datensicherung"));
        rbStandard->setText(QStringLiteral(" <Standardordner>   (empfohlen)"));
        const QString &code = m_prog.DataFolderCode;
        // Any code other than "P", "E" or "A", including an empty one, selects the standard
        // folder.
        QRadioButton *current = code == QLatin1String("P") ? rbProgramm
            : code == QLatin1String("E")                   ? rbEigene
            : code == QLatin1String("A")                   ? rbAnderer
                                                           : rbStandard;
        current->setChecked(true);
    }
    // The documents option is offered only outside the portable build and when the documents path
    // has at least two characters.
    rbEigene->setEnabled(!m_prog.Portable && SpecialFolder(TKVSpecialFolder::Documents).size() >= 2);
    cbAutoBackup->setChecked(m_prog.AutoBackup);
    fillDatabaseList();
    refreshLabels();
    updateBackupButton();
    // A rejected dialog leaves the AutoBackup setting untouched.
    if (exec() != QDialog::Accepted)
        return false;
    m_prog.AutoBackup = cbAutoBackup->isChecked();
    return true;
}

void TfrmKVDBBackup::ShowBackup(TKVProg &prog, TdmData &data, QWidget *parent)
{
    // No file of a school may be held open while it is saved, restored or repaired.
    data.CloseSchool();
    // The school is reopened whatever happened inside the dialog.
    TfrmKVDBBackup dialog(prog, data, parent);
    dialog.Execute(prog.DatabaseName);
    data.OpenSchool();
}

void TfrmKVDBBackup::prepareTabs()
{
    // Sichern needs an open school and Wiederherstellen a writable program. Kennwort and Server
    // need both. Reparieren and Speichern are always shown.
    const bool current = !m_database.isEmpty();
    pcBackup->setTabVisible(pcBackup->indexOf(tbsSichern), current);
    pcBackup->setTabVisible(pcBackup->indexOf(tbsWiederherstellen), !m_prog.ReadOnly);
    pcBackup->setTabVisible(pcBackup->indexOf(tbsKennwort), current && !m_prog.ReadOnly);
    pcBackup->setTabVisible(pcBackup->indexOf(tbsServer), current && !m_prog.ReadOnly);
    tbsServer->SetSchool(m_database);
    // No row is selected yet, so repair and delete start disabled.
    btLoeschen->setEnabled(false);
    btReparieren->setEnabled(false);
    // Opens on Sichern when a school is open, otherwise on Wiederherstellen.
    pcBackup->setCurrentWidget(current ? tbsSichern : tbsWiederherstellen);
}

void TfrmKVDBBackup::fillDatabaseList()
{
    lbDatenbanken->clear();
    for (const QString &name : TdmData::SchoolNames(m_prog.DataFolder()))
        if (name.toUpper() != QLatin1String("PDF"))
            lbDatenbanken->addItem(name);
    // Clearing the list drops the selection, so the buttons that need a row are disabled again.
    btReparieren->setEnabled(false);
    btLoeschen->setEnabled(false);
}

void TfrmKVDBBackup::refreshLabels()
{
    lbDatenbank->setText(linkText(QStringLiteral("Datenbank:  ") + m_database));
    lbKennwortDatenbank->setText(m_database);
    showFolder(lbDatenordner, m_prog.DataFolder());
    // The same fallback to "Backup/" under the data folder as the open button uses. Both
    // backup-folder labels show the result.
    const QString backupFolder = QFileInfo(m_prog.BackupFolder()).isDir() ? m_prog.BackupFolder()
                                                                          : JoinPath(m_prog.DataFolder(), QStringLiteral("Backup/"));
    showFolder(lbSicherungsordner, backupFolder);
    showFolder(lbSicherungsordner2, backupFolder);
    lbDatenpfad->setText(linkText(QDir::toNativeSeparators(JoinPath(m_prog.DataFolder(), m_database))));
}

// Locks the five action buttons and the tab bar while an operation runs. On release it does not
// simply enable everything: Sichern is re-derived from the password fields, and repair and delete
// from the selection. With encryption on and the fields reading "a" and "b", Sichern stays
// disabled.
void TfrmKVDBBackup::setBusy(bool busy)
{
    for (QPushButton *b : {btSichern, btWiederherstellen, btReparieren, btLoeschen, btSchliessen})
        b->setEnabled(!busy);
    pcBackup->tabBar()->setEnabled(!busy);
    if (!busy) {
        m_progress->finish();
        updateBackupButton();
        const bool selected = lbDatenbanken->currentRow() >= 0;
        btReparieren->setEnabled(selected);
        btLoeschen->setEnabled(selected && !m_prog.ReadOnly);
    }
}

void TfrmKVDBBackup::updateBackupButton()
{
    // Without encryption the button is always ready. With it, the first field must be non-empty
    // and both fields equal: "abc"/"abc" enables, ""/"" and "abc"/"abd" disable.
    const bool passwordReady = !cbVerschluesseln->isChecked()
        || (!edKennwort->text().isEmpty() && edKennwort->text() == edKennwort2->text());
    btSichern->setEnabled(passwordReady);
}

void TfrmKVDBBackup::MakeBackup()
{
    // An empty file name means the save dialog was cancelled.
    const QString file = AskBackupFileName(m_prog, m_database, QStringLiteral("Sicherungsdatei speichern unter"));
    if (file.isEmpty())
        return;
    TKVBackupRequest request;
    request.dataFolder = m_prog.DataFolder();
    request.database = m_database;
    // Restoring later refuses any archive whose comment differs from the program's BackupComment.
    request.comment = m_prog.BackupComment;
    request.archive = file;
    if (cbVerschluesseln->isChecked())
        request.password = edKennwort->text();
    setBusy(true);
    // The leading "::" calls the free function rather than this member of the same name.
    const TKVBackupOutcome outcome = ::MakeBackup(request, *m_progress);
    setBusy(false);
    // Only when ReportBackup returns false is the data folder opened, and that still requires the
    // admin password.
    if (!ReportBackup(outcome, file))
        openFolder(m_prog.DataFolder());
}

void TfrmKVDBBackup::RestoreBackup()
{
    // Restoring can overwrite a school, so the admin password is required before anything else.
    if (!m_prog.CheckAdminPassword())
        return;
    const QString file = KVPrompt().openFileName(
        QStringLiteral("KVS Sicherungsdatei auswählen"), BackupFolderOf(m_prog),
        QStringLiteral("KVS Sicherungsdatei (*.kvz *.zip);;KVS Sicherungsdatei (*.zip);;KVS Sicherungsdatei (*.kvz)"));
    // An empty name means the dialog was cancelled. The isFile check also rejects a path that is
    // not an existing regular file.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    const TKVBackupContents contents = ReadBackupContents(file);
    // An empty database name marks an archive that could not be read; its error text is shown
    // instead.
    if (contents.database.isEmpty()) {
        KVPrompt().message(contents.error, m_prog.ProductName, TKVPromptIcon::Error);
        return;
    }

    TKVTaskDialog ask;
    ask.title = m_prog.ProductName;
    ask.icon = TKVPromptIcon::Warning;
    ask.instruction = QStringLiteral("Datenbank aus Sicherungsdatei wiederherstellen?");
    ask.content = QStringLiteral("Die ausgewählte Sicherungsdatei \"") + QFileInfo(file).fileName()
        + QStringLiteral("\" enthält die Datenbank mit dem Namen:<BR><BR><B>") + contents.database + QStringLiteral("</B><BR><BR>")
        + QStringLiteral("Möchten Sie diese Datenbank im aktuellen Datenordner wiederherstellen?<BR><BR>") + QStringLiteral("<B>")
        + QDir::toNativeSeparators(m_prog.DataFolder()) + QStringLiteral("</B><BR><BR>")
        + QStringLiteral("Die Datenbank wird aus der Sicherungsdatei ausgelesen und in den Datenordner kopiert.<BR><BR>")
        + QStringLiteral("Falls im Datenordner bereits eine Datenbank mit dem gleichen Namen vorhanden ist, wird diese gelöscht und durch die Version aus der Sicherungsdatei ersetzt.");
    const QString asNew = QStringLiteral("als neue Schule wiederherstellen");
    // Three choices. The default is "Abbrechen" at index 2. Any answer other than the first two
    // texts, including closing the dialog, cancels.
    ask.buttons = {QStringLiteral("Datenbank wiederherstellen"), asNew, QStringLiteral("Abbrechen")};
    ask.defaultButton = 2;
    const QString chosen = KVPrompt().taskDialog(ask);
    if (chosen != ask.buttons.first() && chosen != asNew)
        return;
    // The comment check comes only after the user's choice, so a mismatching archive is reported
    // only to someone who wanted to restore it.
    if (contents.comment != m_prog.BackupComment) {
        showTask(TKVPromptIcon::Information, QStringLiteral("Zurückholen nicht möglich"),
                 QStringLiteral("Die ausgewählte Sicherungsdatei enthält keine gültigen Daten, oder wurde mit einer anderen Programmversion erstellt."),
                 QStringLiteral("Hinweis"));
        return;
    }
    TKVRestoreRequest request;
    request.archive = file;
    request.dataFolder = m_prog.DataFolder();
    // Restoring as a new school asks for a free name. An empty result means the user gave up, and
    // nothing is restored.
    request.database = chosen == asNew ? newSchoolName(contents.database) : contents.database;
    if (request.database.isEmpty())
        return;
    // The password is asked for only for encrypted archives, and an empty entry cancels the
    // restore.
    if (contents.encrypted) {
        request.password = KVPrompt().askPassword(m_prog.ProductName, QStringLiteral("Kennwort der Sicherungsdatei"),
                                                  QStringLiteral("Die Sicherungsdatei ist verschlüsselt. Bitte geben Sie ihr Kennwort ein."));
        if (request.password.isEmpty())
            return;
    }

    setBusy(true);
    const TKVRestoreOutcome outcome = ::RestoreBackup(request, *m_progress);
    setBusy(false);
    // Done and Cancelled get their own notices; every other status shows the error text from the
    // restore.
    switch (outcome.status) {
    case TKVRestoreOutcome::Done:
        showTask(TKVPromptIcon::Information, QStringLiteral("Wiederherstellung durchgeführt"),
                 QStringLiteral("Dateien wurden aus der ausgewählten Sicherungsdatei eingelesen und die betreffende Datenbank im aktuellen Datenordner wiederhergestellt.<br><br>Über <i>Datei>Schule auswählen</i>  können Sie jetzt die Datenbank auswählen und öffnen.<br><br>Datenordner:<br><br>")
                     + QDir::toNativeSeparators(m_prog.DataFolder()));
        break;
    case TKVRestoreOutcome::Cancelled:
        showTask(TKVPromptIcon::Information, QStringLiteral("Wiederherstellung abgebrochen"),
                 QStringLiteral("Die Datensicherung wurde nicht vollständig wiederhergstellt und kann nicht verwendet werden."));
        break;
    default:
        KVPrompt().message(outcome.error, m_prog.ProductName, TKVPromptIcon::Error);
        break;
    }
    // The list is refilled after every outcome, so a newly written school shows up.
    fillDatabaseList();
}

QString TfrmKVDBBackup::selectedDatabase() const
{
    const QListWidgetItem *item = lbDatenbanken->currentItem();
    return item ? item->text() : QString();
}

QString TfrmKVDBBackup::newSchoolName(const QString &archiveSchool)
{
    // A name is taken when any file or folder of that name exists in the current data folder.
    const auto taken = [this](const QString &name) { return QFileInfo::exists(JoinPath(m_prog.DataFolder(), name)); };
    // The archive's own name is usually taken by the school it was made from: offer the first free one.
    QString name = archiveSchool;
    // Example: if "Schule" and "Schule 2" exist, the first suggestion is "Schule 3". Numbering
    // starts at 2.
    for (int number = 2; taken(name); ++number)
        name = archiveSchool + QLatin1Char(' ') + QString::number(number);
    // A name that cannot be used is explained and asked for again, until one fits or the user gives up.
    for (;;) {
        // The suggestion is pre-filled and the answer is trimmed. An empty answer, including
        // cancel, returns an empty name, which the caller treats as abort.
        name = KVPrompt().askText(m_prog.ProductName, QStringLiteral("Name der neuen Schule:"), name).trimmed();
        if (name.isEmpty())
            return {};
        // Invalid names show the model's explanation. Existing names beep and warn. In both cases
        // the loop asks again with the rejected text.
        if (!TdmData::IsSchoolName(name)) {
            KVPrompt().message(TdmData::SchoolNameError(name), m_prog.ProductName, TKVPromptIcon::Error);
        } else if (taken(name)) {
            KVPrompt().beep();
            KVPrompt().message(QStringLiteral("Datenbank existiert bereits."));
        } else {
            return name;
        }
    }
}

void TfrmKVDBBackup::RepairDatabase()
{
    // Repair needs a selected school but, unlike delete, no admin password.
    const QString name = selectedDatabase();
    if (name.isEmpty())
        return;
    TKVTaskDialog ask;
    ask.title = QStringLiteral(" ") + m_prog.ProductName;
    ask.icon = TKVPromptIcon::Warning;
    ask.beep = true;
    ask.instruction = QStringLiteral("Datenbank reparieren?");
    ask.content = QStringLiteral("<b>Datenbank: ") + name + QStringLiteral("</b><br><br>")
        + QStringLiteral("Die Reparaturfunktion kann Fehler in den Datenbankdateien reparieren oder nach Programmupdates erforderliche Änderungen vornehmen.<br><br>")
        + QStringLiteral("Sie können diese Reparaturfunktion jederzeit ausführen und beliebig oft wiederholen.<br><br>")
        + QStringLiteral("Bei großen Datenbanken kann der Vorgang einige Minuten dauern.");
    ask.buttons = {QStringLiteral("Reparaturfunktion starten"), QStringLiteral("Abbrechen")};
    ask.defaultButton = 1;
    // Only the first button's text starts the repair; the default is "Abbrechen".
    if (KVPrompt().taskDialog(ask) != ask.buttons.first())
        return;
    setBusy(true);
    // The repair runs on the selected school's folder under the current data folder, not
    // necessarily on the school that was open.
    const bool repaired = RepairSchool(m_data, JoinPath(m_prog.DataFolder(), name));
    setBusy(false);
    if (!repaired) {
        // Not opened (no password typed, in use elsewhere) or still not sound.
        showTask(TKVPromptIcon::Warning, QStringLiteral("Fehler: Datenbankreparatur nicht durchgeführt"),
                 QStringLiteral("Die Datenbank <i>") + name + QStringLiteral("</i> konnte nicht vollständig repariert werden."));
        return;
    }
    // Success plays the signal sound and tells the user to restart the program.
    PlaySignal(QStringLiteral("signal"));
    showTask(TKVPromptIcon::Information, QStringLiteral("Datenbankreparatur durchgeführt"),
             QStringLiteral("Soweit möglich, wurde die Datenbank <i>") + name + QStringLiteral("</i> repariert und neu geordnet.<br><br>")
                 + QStringLiteral("Beenden Sie jetzt das Programm und starten Sie es anschließend neu."));
}

void TfrmKVDBBackup::DeleteDatabase()
{
    const QString name = selectedDatabase();
    // The admin password is checked before the confirmation, and only once a school is selected.
    if (name.isEmpty() || !m_prog.CheckAdminPassword())
        return;
    TKVTaskDialog ask;
    ask.title = m_prog.ProductName;
    ask.icon = TKVPromptIcon::Warning;
    ask.instruction = QStringLiteral("Datenbank löschen?");
    ask.content = QStringLiteral("Die Datenbank <b>") + name + QStringLiteral("</b> wird komplett gelöscht.<br><br>")
        + QStringLiteral("(Dieser Vorgang kann nicht rückgängig gemacht werden.)");
    ask.buttons = {QStringLiteral("Ja"), QStringLiteral("Nein")};
    ask.defaultButton = 1;
    // The answer is compared by button text, so only "Ja" deletes.
    if (KVPrompt().taskDialog(ask) != QLatin1String("Ja"))
        return;
    // Deleting shows only the program's wait text and does not call setBusy, so the buttons stay
    // enabled meanwhile.
    m_prog.ShowWaitInfo(QStringLiteral("Datenbank ") + name + QStringLiteral(" wird gelöscht"));
    const bool deleted = DeleteSchool(JoinPath(m_prog.DataFolder(), name));
    m_prog.HideWaitInfo();
    // DeleteSchool returns false whenever the folder still exists afterwards, even when part of it
    // has been removed.
    if (!deleted)
        showTask(TKVPromptIcon::Information, QStringLiteral("Datenbank konnte nicht gelöscht werden"),
                 QStringLiteral("Die Datenbank <b>") + name + QStringLiteral("</b> konnte nicht vollständig gelöscht werden,")
                     + QStringLiteral("da sie gerade verwendet wird oder keine Berechtigung zum Löschen von Dateien vorhanden sind."));
    // The list is refilled either way to show what is actually left in the folder.
    fillDatabaseList();
}

// The code is stored first. Code "A" sets no folder here and keeps the current one; a different
// folder is picked through browseDataFolder.
void TfrmKVDBBackup::ChooseDataFolder(const QString &code)
{
    m_prog.DataFolderCode = code;
    if (code.isEmpty())
        m_prog.SetDataFolder(m_prog.StandardDataFolder());
    else if (code == QLatin1String("P"))
        m_prog.SetDataFolder(JoinPath(m_prog.ProgramFolder(), QStringLiteral("Daten/")));
    else if (code == QLatin1String("E"))
        m_prog.SetDataFolder(JoinPath(SpecialFolder(TKVSpecialFolder::Documents), m_prog.ProductName + QLatin1Char('/')));
    // Whichever folder is now current is passed to ForceFolder before the labels and list are
    // rebuilt from it.
    ForceFolder(m_prog.DataFolder());
    refreshLabels();
    fillDatabaseList();
}

void TfrmKVDBBackup::browseDataFolder()
{
    // A cancelled folder dialog changes nothing.
    const QString folder = KVPrompt().chooseFolder(QStringLiteral("Datenordner auswählen"), m_prog.DataFolder());
    if (folder.isEmpty())
        return;
    rbAnderer->setChecked(true);
    m_prog.DataFolderCode = QStringLiteral("A");
    m_prog.SetDataFolder(IncludeBackslash(folder));
    // The current school belongs to the old folder.
    pcBackup->setTabVisible(pcBackup->indexOf(tbsSichern), false);
    pcBackup->setTabVisible(pcBackup->indexOf(tbsKennwort), false);
    pcBackup->setTabVisible(pcBackup->indexOf(tbsServer), false);
    fillDatabaseList();
    refreshLabels();
    // Unlike the radio choices, this path writes the settings at once and reads them back.
    WriteSettings(m_prog);
    ReadSettings(m_prog);
}

void TfrmKVDBBackup::chooseBackupFolder()
{
    const QString folder = KVPrompt().chooseFolder(QStringLiteral("Standard-Sicherungsordner festlegen"), BackupFolderOf(m_prog));
    if (folder.isEmpty())
        return;
    // Both backup-folder labels are refreshed from the new setting.
    m_prog.SetBackupFolder(folder);
    refreshLabels();
}

void TfrmKVDBBackup::openFolder(const QString &folder)
{
    // Every folder opened from this dialog is behind the admin password.
    if (m_prog.CheckAdminPassword())
        RunProgram(folder);
}

void TfrmKVDBBackup::showHelp()
{
    // The listed paths are built the same way ChooseDataFolder builds them for the standard,
    // program and documents codes.
    const QString documents = SpecialFolder(TKVSpecialFolder::Documents);
    showTask(TKVPromptIcon::Information, QStringLiteral("Datenordner auswählen"),
             QStringLiteral("Hier können Sie festlegen in welchem Ordner die Datenbankdateien gespeichert werden.<BR><BR><B>Standardordner (empfohlen)</B><BR>")
                 + QDir::toNativeSeparators(m_prog.StandardDataFolder()) + QStringLiteral("<BR><BR>")
                 + QStringLiteral("<B>Progammordner (bei USB-Stick-Version)</B><BR>")
                 + QDir::toNativeSeparators(JoinPath(m_prog.ProgramFolder(), QStringLiteral("Daten/"))) + QStringLiteral("<BR><BR>")
                 + QStringLiteral(" (nicht bei Festplatteninstallation verwenden)<BR><BR>") + QStringLiteral("<B>Eigene Dateien</B><BR>")
                 + QDir::toNativeSeparators(JoinPath(documents, m_prog.ProductName + QLatin1Char('/'))) + QStringLiteral("<BR><BR>")
                 + QStringLiteral("<B>anderer Ordner</B><BR>") + QStringLiteral("ein beliebiger anderer Ordner<BR><BR>")
                 + QStringLiteral("Normalerweise sollten Sie den vom Programm vorgegebenen persönlichen Standardordner verwenden.<BR><BR>")
                 + QStringLiteral("<B>Wichtig</B><BR>")
                 + QStringLiteral("Alle Benutzer benötigen Zugriffsrechte für den ausgwählten Ordner, um Daten speichern zu können.")
                 + QStringLiteral(" Wenn Sie unter Windows mit eingschränkten Benutzerrechten arbeiten, sollten Sie den Standardordner verwenden")
                 + QStringLiteral(" oder vom Administrator entsprechende Berechtigungen einrichten lassen."));
}
