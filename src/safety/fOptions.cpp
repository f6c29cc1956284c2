/*
 * Builds the program settings dialog with three pages: dates for the current school year, the
 * secondary schools with a default school per form, and the admin and program passwords. Execute
 * fills the fields from KVAktuell and the password store and remembers what it showed. After OK it
 * stores the passwords first, then the school values, calls RegisterProgram and WriteSettings, and
 * reads the settings again. The Abbrechen button drops changes directly. Escape and closing the
 * window go through reject, which asks about saving only when the fields differ from what was
 * shown. The two removal flags are shared by fill, the remove buttons, resetToDefaults and
 * takeOverPasswords.
 */
#include "safety/fOptions.h"

#include "core/KVDate.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/Progini.h"
#include "core/widgets/KVHeadingLabel.h"
#include "model/KVAktuell.h"
#include "model/KVDBStatus.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kFussnote = QStringLiteral("Diese Angaben erscheinen in den Formularen");
const QString kGesetzt = QStringLiteral("Kennwort ist gesetzt");

QLineEdit *lineEdit(const char *name, int maxLength, const QString &hint, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The length limit is enforced while typing, so no longer text can reach KVAktuell.
    edit->setMaxLength(maxLength);
    edit->setToolTip(hint);
    return edit;
}

// A password field: the text is hidden, as in every password prompt.
QLineEdit *passwordField(const char *name, const QString &hint, QWidget *parent)
{
    // Password fields take at most 10 characters.
    QLineEdit *edit = lineEdit(name, 10, hint, parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QString defaultSchoolHint(const QString &form)
{
    // Example: "RS" gives "Standardschule RS" and, on a second line, "(bei dieser Schule werden
    // Schüler mit RS-Empfehlung automatisch angemeldet)".
    return QStringLiteral("Standardschule ") + form + QStringLiteral("\n(bei dieser Schule werden Schüler mit ") + form
        + QStringLiteral("-Empfehlung automatisch angemeldet)");
}

} // namespace

TfrmOptions::TfrmOptions(TKVProg &prog, QWidget *parent)
    : QDialog(parent)
    , m_prog(prog)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Programmeinstellungen"));
    pcOptionen = new QTabWidget(this);
    pcOptionen->setObjectName(QStringLiteral("pcOptionen"));
    // These two pages are kept as members: fill disables the first one without an open school, and
    // passwordsRepeated switches to the second one.
    tbsLaufbahn = createLaufbahn1();
    tbsDatenschutz = createDatenschutz();
    pcOptionen->addTab(tbsLaufbahn, QStringLiteral("Laufbahnempfehlungen 1"));
    pcOptionen->addTab(createLaufbahn2(), QStringLiteral("Laufbahnempfehlungen 2"));
    pcOptionen->addTab(tbsDatenschutz, QStringLiteral("Datenschutz"));

    auto *btStandard = new QPushButton(QStringLiteral("Standardwerte"), this);
    btStandard->setObjectName(QStringLiteral("btStandard"));
    btStandard->setToolTip(QStringLiteral("Einstellungen auf Standardwerte zurücksetzen"));
    // Only OK is the default button; with autoDefault off, Return still presses OK even when this
    // button has focus.
    btStandard->setAutoDefault(false);
    auto *btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto *btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btAbbrechen->setObjectName(QStringLiteral("btAbbrechen"));
    btAbbrechen->setAutoDefault(false);
    connect(btStandard, &QPushButton::clicked, this, &TfrmOptions::resetToDefaults);
    // OK goes through the overridden accept, which checks the repeated passwords first.
    connect(btOK, &QPushButton::clicked, this, &TfrmOptions::accept);
    // The button says what it does: the changes are dropped without a question.
    connect(btAbbrechen, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btStandard);
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btAbbrechen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcOptionen);
    layout->addLayout(buttons);
    // The size is fixed at 560 by 460, or larger if the pages need more.
    setFixedSize(sizeHint().expandedTo(QSize(560, 460)));
}

QLineEdit *TfrmOptions::dateField(const char *name, QWidget *parent)
{
    // The text is turned into a date only in takeOver, by ParseDateText.
    return lineEdit(name, 40, QStringLiteral("Datum (TT.MM.JJJJ)"), parent);
}

QWidget *TfrmOptions::createLaufbahn1()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsLaufbahn"));
    eHJADatum = dateField("eHJADatum", page);
    eHJRDatum = dateField("eHJRDatum", page);
    eEMADatum = dateField("eEMADatum", page);
    eASADatum = dateField("eASADatum", page);
    eASAmDatum = dateField("eASAmDatum", page);
    eASRDatum = dateField("eASRDatum", page);
    // Builds a titled box with one form row per caption and field, in the order given.
    const auto group = [page](const QString &title, const QList<QPair<QString, QLineEdit *>> &rows) {
        auto *box = new QGroupBox(title, page);
        auto *form = new QFormLayout(box);
        for (const auto &[caption, edit] : rows)
            form->addRow(caption, edit);
        return box;
    };
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(NewHeadingLabel(QStringLiteral("Termine für aktuelles Schuljahr"), page));
    layout->addWidget(group(QStringLiteral("Halbjahresmitteilung"),
                            {{QStringLiteral("Ausgabedatum"), eHJADatum}, {QStringLiteral("Rückgabe bis"), eHJRDatum}}));
    layout->addWidget(group(QStringLiteral("Laufbahnempfehlung"), {{QStringLiteral("Ausgabedatum"), eEMADatum}}));
    layout->addWidget(group(QStringLiteral("Anschreiben"), {{QStringLiteral("Ausgabedatum"), eASADatum},
                                                            {QStringLiteral("Anmeldung bis"), eASAmDatum},
                                                            {QStringLiteral("Rückgabe bis"), eASRDatum}}));
    layout->addStretch(1);
    layout->addWidget(new QLabel(kFussnote, page));
    return page;
}

QWidget *TfrmOptions::createLaufbahn2()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsLaufbahn2"));
    // One column and no headers; fill adds 20 empty rows after the stored schools so new ones can
    // be typed in.
    sgSchulen = new QTableWidget(0, 1, page);
    sgSchulen->setObjectName(QStringLiteral("sgSchulen"));
    sgSchulen->horizontalHeader()->hide();
    sgSchulen->verticalHeader()->hide();
    sgSchulen->horizontalHeader()->setStretchLastSection(true);
    sgSchulen->setToolTip(QStringLiteral("Liste der Schulnamen\n(erscheinen im Formular \"Anschreiben\")"));
    auto *schools = new QGroupBox(QStringLiteral("Weiterführende Schulen"), page);
    auto *schoolsLayout = new QHBoxLayout(schools);
    schoolsLayout->addWidget(new QLabel(QStringLiteral("Liste der\nSchulen"), schools), 0, Qt::AlignTop);
    schoolsLayout->addWidget(sgSchulen, 1);

    eHS = lineEdit("eHS", 40, QStringLiteral("Schulname (max.40 Zeichen)"), page);
    eRS = lineEdit("eRS", 40, defaultSchoolHint(QStringLiteral("RS")), page);
    eGY = lineEdit("eGY", 40, defaultSchoolHint(QStringLiteral("GY")), page);
    eGE = lineEdit("eGE", 40, defaultSchoolHint(QStringLiteral("GE")), page);
    auto *defaults = new QGroupBox(QStringLiteral("Standardschulen"), page);
    auto *form = new QFormLayout(defaults);
    form->addRow(new QLabel(QStringLiteral("(hier werden Schüler automatisch angemeldet)"), defaults));
    form->addRow(QStringLiteral("HS"), eHS);
    form->addRow(QStringLiteral("RS"), eRS);
    form->addRow(QStringLiteral("GY"), eGY);
    form->addRow(QStringLiteral("GE"), eGE);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(schools, 1);
    layout->addWidget(defaults);
    layout->addWidget(new QLabel(kFussnote, page));
    return page;
}

QWidget *TfrmOptions::createDatenschutz()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tbsDatenschutz"));
    const QString adminHint = QStringLiteral("Administratorkennwort schützt den Zugang zu den \"Einstellungen\"");
    const QString programHint = QStringLiteral("Programmkennwort schützt den Zugang zum Programm");
    const QString repeatHint = QStringLiteral("Bitte zur Sicherheit das neue Kennwort noch einmal wiederholen!");
    edPWAdmin = passwordField("edPWAdmin", adminHint, page);
    edPWAdmin2 = passwordField("edPWAdmin2", repeatHint, page);
    edPWProg = passwordField("edPWProg", programHint, page);
    edPWProg2 = passwordField("edPWProg2", repeatHint, page);
    lbPWAdminGesetzt = new QLabel(page);
    lbPWAdminGesetzt->setObjectName(QStringLiteral("lbPWAdminGesetzt"));
    lbPWProgGesetzt = new QLabel(page);
    lbPWProgGesetzt->setObjectName(QStringLiteral("lbPWProgGesetzt"));
    // The stored passwords are hashes: a field shows whether one is set, never the password.
    auto *btPWAdminEntfernen = new QPushButton(QStringLiteral("Kennwort entfernen"), page);
    btPWAdminEntfernen->setObjectName(QStringLiteral("btPWAdminEntfernen"));
    btPWAdminEntfernen->setAutoDefault(false);
    auto *btPWProgEntfernen = new QPushButton(QStringLiteral("Kennwort entfernen"), page);
    btPWProgEntfernen->setObjectName(QStringLiteral("btPWProgEntfernen"));
    btPWProgEntfernen->setAutoDefault(false);
    // Removal is only marked here; the stored password stays until takeOverPasswords runs after
    // OK. The fields are cleared so an empty text reaches SetAdminPassword unless a new password
    // is typed afterwards.
    connect(btPWAdminEntfernen, &QPushButton::clicked, this, [this] {
        m_removeAdmin = true;
        edPWAdmin->clear();
        edPWAdmin2->clear();
        showPasswordState();
    });
    connect(btPWProgEntfernen, &QPushButton::clicked, this, [this] {
        m_removeProg = true;
        edPWProg->clear();
        edPWProg2->clear();
        showPasswordState();
    });

    auto *database = new QLabel(QStringLiteral("---> Menüpunkt:\nDatei>Datensicherung>Kennwort"), page);
    database->setToolTip(QStringLiteral("Datenbankkennwort (sicherster Schutz)\n\nVerschlüsselung der Datenbankdateien\n"));
    auto *explanation = new QLabel(
        QStringLiteral("Nach Vergabe eines  \"Programmstartkennwort\" muss dieses bei jedem Programmstart eingegeben werden.\n\n")
            + QStringLiteral("Mit einem \"Administratorkennwort\" lässt sich innerhalb des Programms der Zugang zu bestimmten Programmfunktionen für normale Benutzer sperren.\n\n")
            + QStringLiteral("Beide Kennwörter dienen zur Verhinderung von Fehlbedienungen und bieten nur einen einfachen Schutz, der sich von erfahrenen Anwendern umgehen lässt.\n\n")
            + QStringLiteral("Einen besseren Schutz bietet ein \"Datenbankkennwort\", das sich unter \"Datei>Datensicherung>Kennwort\" eingeben lässt. Mit diesem werden die Datenbankdateien verschlüsselt und lassen sich ohne Kennwort nicht mehr lesen."),
        page);
    explanation->setWordWrap(true);

    auto *grid = new QGridLayout;
    // Each password takes three grid rows (field, repeat, state), so the blocks start at rows 0
    // and 3 and the database row is 6.
    const auto addPassword = [page, grid](int row, const QString &caption, QLineEdit *edit, QLineEdit *repeat,
                                          QPushButton *remove, QLabel *state) {
        auto *label = new QLabel(caption, page);
        // The buddy makes the & shortcut in the caption move focus to the field.
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(remove, row, 2);
        grid->addWidget(new QLabel(QStringLiteral("Wiederholung"), page), row + 1, 0);
        grid->addWidget(repeat, row + 1, 1);
        grid->addWidget(state, row + 2, 1, 1, 2);
    };
    addPassword(0, QStringLiteral("&Administratorkennwort"), edPWAdmin, edPWAdmin2, btPWAdminEntfernen, lbPWAdminGesetzt);
    addPassword(3, QStringLiteral("&Programmkennwort"), edPWProg, edPWProg2, btPWProgEntfernen, lbPWProgGesetzt);
    grid->addWidget(new QLabel(QStringLiteral("Datenbankkennwort"), page), 6, 0);
    grid->addWidget(database, 6, 1, 1, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(NewHeadingLabel(QStringLiteral("Datenschutz"), page));
    layout->addLayout(grid);
    layout->addWidget(explanation);
    layout->addStretch(1);
    return page;
}

void TfrmOptions::showPasswordState()
{
    const TKVPasswordStore &passwords = m_prog.Passwords();
    // "Kennwort ist gesetzt" shows only when the store holds a password and no removal is pending.
    lbPWAdminGesetzt->setText(passwords.HasAdminPassword() && !m_removeAdmin ? kGesetzt : QString());
    lbPWProgGesetzt->setText(passwords.HasProgramPassword() && !m_removeProg ? kGesetzt : QString());
}

void TfrmOptions::fill()
{
    const TAktuell &aktuell = KVAktuell();
    // Each fill starts with no pending removal and empty password fields, since stored passwords
    // are never shown.
    m_removeAdmin = m_removeProg = false;
    for (QLineEdit *edit : {edPWAdmin, edPWAdmin2, edPWProg, edPWProg2})
        edit->clear();
    showPasswordState();
    eHS->setText(aktuell.SchuleHS);
    eRS->setText(aktuell.SchuleRS);
    eGY->setText(aktuell.SchuleGY);
    eGE->setText(aktuell.SchuleGE);
    sgSchulen->clearContents();
    // Example: 3 stored schools give 23 rows, of which rows 3 to 22 are empty.
    sgSchulen->setRowCount(int(aktuell.WFSchulen.size()) + 20);
    for (int row = 0; row < aktuell.WFSchulen.size(); ++row)
        sgSchulen->setItem(row, 0, new QTableWidgetItem(aktuell.WFSchulen[row]));
    const QList<QPair<QLineEdit *, TKVDate>> dates{
        {eHJADatum, aktuell.ADatumHJMitteilung}, {eHJRDatum, aktuell.RDatumHJMitteilung}, {eEMADatum, aktuell.ADatumEM},
        {eASADatum, aktuell.ADatumAS},           {eASAmDatum, aktuell.AmDatumAS},         {eASRDatum, aktuell.RDatumAS}};
    for (const auto &[edit, date] : dates)
        edit->setText(FormatDateText(date));
    // Dates belong to the open school; without one the first page cannot be edited.
    tbsLaufbahn->setEnabled(KVDBStatus().Open);
    // The snapshot is taken after every field is set; reject compares the current fields against
    // it.
    m_shownValues = enteredValues();
}

QStringList TfrmOptions::enteredValues() const
{
    QStringList values;
    // The order only has to be the same on both calls. It covers the 14 fields, every table row
    // and the two flags as 0 or 1.
    for (const QLineEdit *edit : {eHJADatum, eHJRDatum, eEMADatum, eASADatum, eASAmDatum, eASRDatum, eHS, eRS, eGY, eGE, edPWAdmin,
                                  edPWAdmin2, edPWProg, edPWProg2})
        values << edit->text();
    for (int row = 0; row < sgSchulen->rowCount(); ++row)
        values << (sgSchulen->item(row, 0) ? sgSchulen->item(row, 0)->text() : QString());
    values << QString::number(m_removeAdmin) << QString::number(m_removeProg);
    return values;
}

bool TfrmOptions::passwordsRepeated()
{
    const QList<QPair<QString, QPair<QLineEdit *, QLineEdit *>>> fields{
        {QStringLiteral("Administratorkennwort"), {edPWAdmin, edPWAdmin2}},
        {QStringLiteral("Programmkennwort"), {edPWProg, edPWProg2}}};
    for (const auto &[name, pair] : fields) {
        // Equal texts pass, including both empty; the first pair that differs is reported and ends
        // the check.
        if (pair.first->text() == pair.second->text())
            continue;
        // The page is switched first so the field that gets focus is visible.
        pcOptionen->setCurrentWidget(tbsDatenschutz);
        KVPrompt().message(QStringLiteral("Die Wiederholung stimmt nicht mit dem neuen ") + name
                               + QStringLiteral(" überein.\r\nBitte geben Sie das Kennwort in beiden Feldern gleich ein."),
                           m_prog.ProductName, TKVPromptIcon::Warning);
        pair.second->setFocus();
        pair.second->selectAll();
        return false;
    }
    return true;
}

void TfrmOptions::accept()
{
    // When a repeat does not match, the dialog stays open.
    if (passwordsRepeated())
        QDialog::accept();
}

void TfrmOptions::reject()
{
    if (enteredValues() == m_shownValues) {
        QDialog::reject();
        return;
    }
    switch (AskToSave(QStringLiteral("Möchten Sie die geänderten Einstellungen speichern?"), QStringLiteral("Einstellungen"))) {
    case TKVSaveChoice::Save:
        // Save goes through accept, so a mismatched repeat keeps the dialog open instead of
        // closing it.
        accept();
        break;
    case TKVSaveChoice::Discard:
        QDialog::reject();
        break;
    case TKVSaveChoice::Stay:
        break; // back to the dialog, as it was
    }
}

// A password whose hash cannot be made is not taken, and the password file
// is not written: it keeps the passwords it has.
bool TfrmOptions::takeOverPasswords()
{
    TKVPasswordStore &passwords = m_prog.Passwords();
    bool taken = true;
    // An empty field without a pending removal leaves the admin password as it is; with a pending
    // removal the empty text is handed to SetAdminPassword.
    if (!edPWAdmin->text().isEmpty() || m_removeAdmin)
        taken = passwords.SetAdminPassword(edPWAdmin->text());
    // The program password is only tried when the admin password was taken.
    if (taken && (!edPWProg->text().isEmpty() || m_removeProg))
        taken = passwords.SetProgramPassword(edPWProg->text());
    if (!taken)
        KVPrompt().message(QStringLiteral("Das Kennwort konnte nicht verschlüsselt werden und wurde nicht gespeichert."),
                           m_prog.ProductName, TKVPromptIcon::Error);
    return taken;
}

void TfrmOptions::takeOver()
{
    TAktuell &aktuell = KVAktuell();
    aktuell.SchuleHS = eHS->text();
    aktuell.SchuleRS = eRS->text();
    aktuell.SchuleGY = eGY->text();
    aktuell.SchuleGE = eGE->text();
    aktuell.WFSchulen.clear();
    // Empty rows and rows without an item are dropped, so gaps close up: rows "A", "", "B" give
    // the list A, B.
    for (int row = 0; row < sgSchulen->rowCount(); ++row)
        if (const QTableWidgetItem *item = sgSchulen->item(row, 0); item && !item->text().isEmpty())
            aktuell.WFSchulen << item->text();
    const QList<QPair<QLineEdit *, TKVDate *>> dates{
        {eHJADatum, &aktuell.ADatumHJMitteilung}, {eHJRDatum, &aktuell.RDatumHJMitteilung}, {eEMADatum, &aktuell.ADatumEM},
        {eASADatum, &aktuell.ADatumAS},           {eASAmDatum, &aktuell.AmDatumAS},         {eASRDatum, &aktuell.RDatumAS}};
    for (const auto &[edit, date] : dates)
        *date = ParseDateText(edit->text());
}

bool TfrmOptions::Execute()
{
    fill();
    // The dialog always opens on the first page.
    pcOptionen->setCurrentIndex(0);
    if (exec() != QDialog::Accepted)
        return false;
    // Save runs only when the passwords were taken. If Save fails, the new passwords stay in the
    // store for this session.
    if (takeOverPasswords() && !m_prog.Passwords().Save())
        KVPrompt().message(QStringLiteral("Die Kennwörter konnten nicht gespeichert werden, da die Kennwortdatei nicht geschrieben werden kann.\r\n")
                               + QStringLiteral("Sie gelten nur bis zum Programmende.\r\n\r\nWenden Sie sich an den Administrator."),
                           m_prog.ProductName, TKVPromptIcon::Error);
    // The school values are taken over even when the passwords were not.
    takeOver();
    RegisterProgram(m_prog);
    WriteSettings(m_prog);
    // Without an open school there are no school settings to store.
    if (KVDBStatus().Open && !KVAktuell().SaveSettings()) {
        // A failed save of the school settings makes the program read-only.
        m_prog.ReadOnly = true;
        KVPrompt().message(QStringLiteral("Es konnten nicht alle Einstellungen gespeichert werden\r\n")
                               + QStringLiteral("Sie besitzen nicht genügend Zugriffsrechte für den gewählten Datenordner\r\n\r\n\"")
                               + m_prog.DataFolder() + QStringLiteral("\"\r\n\r\n")
                               + QStringLiteral("Die Datenbank ist schreibgeschützt und kann nur gelesen werden.\r\n")
                               + QStringLiteral("Eine Dateneingabe ist nicht möglich.\r\n\r\n")
                               + QStringLiteral("Wenden Sie sich an den Administrator oder wählen Sie zum Speichern der Daten einen anderen Datenordner\r\n")
                               + QStringLiteral("(z.B. den Ordner \"Eigene Dateien\")"),
                           m_prog.ProductName, TKVPromptIcon::Warning);
    }
    // Reading the settings again must not make a read-only school writable.
    const bool readOnly = m_prog.ReadOnly;
    LocateSpellFolder(m_prog);
    ReadSettings(m_prog);
    m_prog.ReadOnly = readOnly;
    return true;
}

bool TfrmOptions::Run(TKVProg &prog, QWidget *parent)
{
    // The admin password is checked before the dialog is built; on failure nothing is shown and
    // false is returned.
    if (!prog.CheckAdminPassword())
        return false;
    TfrmOptions dialog(prog, parent);
    return dialog.Execute();
}

void TfrmOptions::resetToDefaults()
{
    KVPrompt().beep();
    if (KVPrompt().question(QStringLiteral("Möchten Sie die Einstellungen auf die Standardwerte zurücksetzen?"), TKVButtons::YesNo,
                            QStringLiteral("Einstellungen"), TKVPromptIcon::Question)
        != TKVAnswer::Yes)
        return;
    // Resetting only marks both passwords for removal and clears their fields; dates and school
    // names keep their values, and nothing is stored until OK.
    m_removeAdmin = m_removeProg = true;
    for (QLineEdit *edit : {edPWAdmin, edPWAdmin2, edPWProg, edPWProg2})
        edit->clear();
    showPasswordState();
}
