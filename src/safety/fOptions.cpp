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
    edit->setMaxLength(maxLength);
    edit->setToolTip(hint);
    return edit;
}

QString defaultSchoolHint(const QString &form)
{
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
    tbsLaufbahn = createLaufbahn1();
    tbsDatenschutz = createDatenschutz();
    pcOptionen->addTab(tbsLaufbahn, QStringLiteral("Laufbahnempfehlungen 1"));
    pcOptionen->addTab(createLaufbahn2(), QStringLiteral("Laufbahnempfehlungen 2"));
    pcOptionen->addTab(tbsDatenschutz, QStringLiteral("Datenschutz"));

    auto *btStandard = new QPushButton(QStringLiteral("Standardwerte"), this);
    btStandard->setObjectName(QStringLiteral("btStandard"));
    btStandard->setToolTip(QStringLiteral("Einstellungen auf Standardwerte zurücksetzen"));
    btStandard->setAutoDefault(false);
    auto *btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto *btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btAbbrechen->setObjectName(QStringLiteral("btAbbrechen"));
    btAbbrechen->setAutoDefault(false);
    connect(btStandard, &QPushButton::clicked, this, &TfrmOptions::resetToDefaults);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btStandard);
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btAbbrechen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcOptionen);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(560, 460)));
}

QLineEdit *TfrmOptions::dateField(const char *name, QWidget *parent)
{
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
    edPWAdmin = lineEdit("edPWAdmin", 10, QStringLiteral("Administratorkennwort schützt den Zugang zu den \"Einstellungen\""), page);
    edPWProg = lineEdit("edPWProg", 10, QStringLiteral("Programmkennwort schützt den Zugang zum Programm"), page);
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
    connect(btPWAdminEntfernen, &QPushButton::clicked, this, [this] {
        m_removeAdmin = true;
        edPWAdmin->clear();
        showPasswordState();
    });
    connect(btPWProgEntfernen, &QPushButton::clicked, this, [this] {
        m_removeProg = true;
        edPWProg->clear();
        showPasswordState();
    });

    auto *database = new QLabel(QStringLiteral("---> Menüpunkt:\nExtras>Datensicherung>Kennwort"), page);
    database->setToolTip(QStringLiteral("Datenbankkennwort (sicherster Schutz)\n\nVerschlüsselung der Datenbankdateien\n"));
    auto *explanation = new QLabel(
        QStringLiteral("Nach Vergabe eines  \"Programmstartkennwort\" muss dieses bei jedem Programmstart eingegeben werden.\n\n")
            + QStringLiteral("Mit einem \"Administratorkennwort\" lässt sich innerhalb des Programms der Zugang zu bestimmten Programmfunktionen für normale Benutzer sperren.\n\n")
            + QStringLiteral("Beide Kennwörter dienen zur Verhinderung von Fehlbedienungen und bieten nur einen einfachen Schutz, der sich von erfahrenen Anwendern umgehen lässt.\n\n")
            + QStringLiteral("Einen besseren Schutz bietet ein \"Datenbankkennwort\", das sich unter \"Datei>Datensicherung>Kennwort\" eingeben lässt. Mit diesem werden die Datenbankdateien verschlüsselt und lassen sich ohne Kennwort nicht mehr lesen."),
        page);
    explanation->setWordWrap(true);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Administratorkennwort"), page), 0, 0);
    grid->addWidget(edPWAdmin, 0, 1);
    grid->addWidget(btPWAdminEntfernen, 0, 2);
    grid->addWidget(lbPWAdminGesetzt, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Programmkennwort"), page), 2, 0);
    grid->addWidget(edPWProg, 2, 1);
    grid->addWidget(btPWProgEntfernen, 2, 2);
    grid->addWidget(lbPWProgGesetzt, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Datenbankkennwort"), page), 4, 0);
    grid->addWidget(database, 4, 1, 1, 2);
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
    lbPWAdminGesetzt->setText(passwords.HasAdminPassword() && !m_removeAdmin ? kGesetzt : QString());
    lbPWProgGesetzt->setText(passwords.HasProgramPassword() && !m_removeProg ? kGesetzt : QString());
}

void TfrmOptions::fill()
{
    const TAktuell &aktuell = KVAktuell();
    m_removeAdmin = m_removeProg = false;
    edPWAdmin->clear();
    edPWProg->clear();
    showPasswordState();
    eHS->setText(aktuell.SchuleHS);
    eRS->setText(aktuell.SchuleRS);
    eGY->setText(aktuell.SchuleGY);
    eGE->setText(aktuell.SchuleGE);
    sgSchulen->clearContents();
    sgSchulen->setRowCount(int(aktuell.WFSchulen.size()) + 20);
    for (int row = 0; row < aktuell.WFSchulen.size(); ++row)
        sgSchulen->setItem(row, 0, new QTableWidgetItem(aktuell.WFSchulen[row]));
    const QList<QPair<QLineEdit *, TKVDate>> dates{
        {eHJADatum, aktuell.ADatumHJMitteilung}, {eHJRDatum, aktuell.RDatumHJMitteilung}, {eEMADatum, aktuell.ADatumEM},
        {eASADatum, aktuell.ADatumAS},           {eASAmDatum, aktuell.AmDatumAS},         {eASRDatum, aktuell.RDatumAS}};
    for (const auto &[edit, date] : dates)
        edit->setText(FormatDateText(date));
    tbsLaufbahn->setEnabled(KVDBStatus().Open);
}

void TfrmOptions::takeOver()
{
    TKVPasswordStore &passwords = m_prog.Passwords();
    if (!edPWAdmin->text().isEmpty() || m_removeAdmin)
        passwords.SetAdminPassword(edPWAdmin->text());
    if (!edPWProg->text().isEmpty() || m_removeProg)
        passwords.SetProgramPassword(edPWProg->text());

    TAktuell &aktuell = KVAktuell();
    aktuell.SchuleHS = eHS->text();
    aktuell.SchuleRS = eRS->text();
    aktuell.SchuleGY = eGY->text();
    aktuell.SchuleGE = eGE->text();
    aktuell.WFSchulen.clear();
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
    pcOptionen->setCurrentIndex(0);
    if (exec() != QDialog::Accepted)
        return false;
    takeOver();
    RegisterProgram(m_prog); // writes the passwords as well
    WriteSettings(m_prog);
    // Without an open school there are no school settings to store.
    if (KVDBStatus().Open && !KVAktuell().SaveSettings()) {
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
    LocateSpellFolder(m_prog);
    ReadSettings(m_prog);
    return true;
}

bool TfrmOptions::Run(TKVProg &prog, QWidget *parent)
{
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
    m_removeAdmin = m_removeProg = true;
    edPWAdmin->clear();
    edPWProg->clear();
    showPasswordState();
}
