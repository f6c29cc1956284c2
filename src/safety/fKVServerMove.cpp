/*
 * Builds the page on which the current school's pupil table is moved to a PostgreSQL server or
 * back into its file. SetSchool reads the school's table in its folder and fills the address
 * fields. It uses the stored server address when the table is on a server; otherwise it uses a
 * default address and a schema proposed from the school's name. Edits of the four text fields run
 * refresh, which enables the buttons from the table's state, the fields' completeness and the
 * program's read-only flag. A move checks the admin password, signals busy around the
 * TKVSchoolMove call, reports the outcome and refreshes the page.
 */
#include "safety/fKVServerMove.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/db/KVSchoolTable.h"
#include "core/widgets/KVProgressPanel.h"
#include "model/KVSchoolMove.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A schema name from the school's name: what the server keeps without quotes.
QString proposedSchema(const QString &school)
{
    // Each run of characters other than lower-case ASCII letters, digits and underscore becomes
    // one underscore. Umlauts and ß are spelled out first so they stay letters. Example:
    // "Grundschule Am Bach 2" becomes "grundschule_am_bach_2".
    static const QRegularExpression other(QStringLiteral("[^a-z0-9_]+"));
    QString schema = school.toLower()
                         .replace(QStringLiteral("ä"), QStringLiteral("ae"))
                         .replace(QStringLiteral("ö"), QStringLiteral("oe"))
                         .replace(QStringLiteral("ü"), QStringLiteral("ue"))
                         .replace(QStringLiteral("ß"), QStringLiteral("ss"))
                         .replace(other, QStringLiteral("_"));
    // An empty result or one starting with a digit gets the prefix "schule_", e.g. "1. Schule"
    // becomes "1_schule" and then "schule_1_schule". The empty test comes first, so front() is
    // never called on an empty string.
    return schema.isEmpty() || schema.front().isDigit() ? QStringLiteral("schule_") + schema : schema;
}

void report(const TKVMoveOutcome &outcome)
{
    // Only a finished move shows as information; a cancelled one shows as a warning and any other
    // status as an error.
    if (outcome.status == TKVMoveOutcome::Done)
        KVPrompt().message(outcome.message, KVProg().ProductName, TKVPromptIcon::Information);
    else
        KVPrompt().message(outcome.message, KVProg().ProductName,
                           outcome.status == TKVMoveOutcome::Cancelled ? TKVPromptIcon::Warning : TKVPromptIcon::Error);
}

} // namespace

TKVServerMovePage::TKVServerMovePage(TKVProg &prog, TdmData &data, TKVProgressPanel &progress, QWidget *parent)
    : QWidget(parent)
    , m_prog(prog)
    , m_data(data)
    , m_progress(progress)
{
    setObjectName(QStringLiteral("tbsServer"));
    lbSpeicherort = new QLabel(this);
    lbSpeicherort->setObjectName(QStringLiteral("lbSpeicherort"));
    lbSpeicherort->setWordWrap(true);
    edRechner = new QLineEdit(this);
    edRechner->setObjectName(QStringLiteral("edRechner"));
    edPort = new QSpinBox(this);
    edPort->setObjectName(QStringLiteral("edPort"));
    // 5432 is only the value before SetSchool runs; SetSchool sets the port again from an address.
    edPort->setRange(1, 65535);
    edPort->setValue(5432);
    edDatenbank = new QLineEdit(this);
    edDatenbank->setObjectName(QStringLiteral("edDatenbank"));
    edSchema = new QLineEdit(this);
    edSchema->setObjectName(QStringLiteral("edSchema"));
    edBenutzer = new QLineEdit(this);
    edBenutzer->setObjectName(QStringLiteral("edBenutzer"));
    cbVerschluesselung = new QComboBox(this);
    cbVerschluesselung->setObjectName(QStringLiteral("cbVerschluesselung"));
    // The data is the sslmode; the first follows the host (verify-full outside this computer).
    cbVerschluesselung->addItem(QStringLiteral("Standard (außerhalb dieses Computers mit geprüftem Zertifikat)"), QString());
    cbVerschluesselung->addItem(QStringLiteral("TLS, Zertifikat und Rechnername prüfen (verify-full)"), QStringLiteral("verify-full"));
    cbVerschluesselung->addItem(QStringLiteral("TLS, Zertifikat prüfen (verify-ca)"), QStringLiteral("verify-ca"));
    cbVerschluesselung->addItem(QStringLiteral("TLS ohne Prüfung (require)"), QStringLiteral("require"));

    btZumServer = new QPushButton(QStringLiteral("Auf den Server übertragen"), this);
    btZumServer->setObjectName(QStringLiteral("btZumServer"));
    btZurDatei = new QPushButton(QStringLiteral("Zurück in die Datei übertragen"), this);
    btZurDatei->setObjectName(QStringLiteral("btZurDatei"));
    connect(btZumServer, &QPushButton::clicked, this, &TKVServerMovePage::moveToServer);
    connect(btZurDatei, &QPushButton::clicked, this, &TKVServerMovePage::moveToFile);
    // Only the text fields trigger refresh because they are what its completeness check reads; the
    // port always holds a valid number and an empty sslmode is the Standard item.
    for (QLineEdit *edit : {edRechner, edDatenbank, edSchema, edBenutzer})
        connect(edit, &QLineEdit::textChanged, this, &TKVServerMovePage::refresh);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Rechner:"), edRechner);
    form->addRow(QStringLiteral("Port:"), edPort);
    form->addRow(QStringLiteral("Datenbank:"), edDatenbank);
    form->addRow(QStringLiteral("Schema der Schule:"), edSchema);
    form->addRow(QStringLiteral("Benutzer:"), edBenutzer);
    form->addRow(QStringLiteral("Verschlüsselung:"), cbVerschluesselung);
    auto *hint = new QLabel(QStringLiteral("Das Kennwort wird nicht gespeichert: Es kommt aus der Datei .pgpass des "
                                           "Benutzers oder wird beim Öffnen erfragt."),
                            this);
    hint->setWordWrap(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btZumServer);
    buttons->addWidget(btZurDatei);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbSpeicherort);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void TKVServerMovePage::SetSchool(const QString &school)
{
    m_school = school;
    const TKVSchoolTable table = TKVSchoolTable::Of(folder());
    // When the table is not on a server, a default address fills the fields, so values shown for
    // an earlier school are replaced.
    const TKVServerAddress shown = table.OnServer() ? table.Server() : TKVServerAddress{};
    edRechner->setText(table.OnServer() ? shown.host : QString());
    edPort->setValue(shown.port);
    edDatenbank->setText(shown.database);
    // The schema is proposed from the school's name only when the table is not yet on a server.
    edSchema->setText(table.OnServer() ? shown.schema : proposedSchema(school));
    edBenutzer->setText(shown.user);
    // findData gives -1 for an sslmode that is not among the items; qMax then falls back to the
    // first item, Standard.
    cbVerschluesselung->setCurrentIndex(qMax(0, cbVerschluesselung->findData(shown.sslMode)));
    refresh();
}

QString TKVServerMovePage::folder() const
{
    // Computed on each call, so the page always works in the folder of the current data folder and
    // school.
    return JoinPath(m_prog.DataFolder(), m_school);
}

TKVServerAddress TKVServerMovePage::address() const
{
    TKVServerAddress address;
    address.host = edRechner->text().trimmed();
    address.port = edPort->value();
    address.database = edDatenbank->text().trimmed();
    address.schema = edSchema->text().trimmed();
    address.user = edBenutzer->text().trimmed();
    address.sslMode = cbVerschluesselung->currentData().toString();
    return address;
}

void TKVServerMovePage::refresh()
{
    // The table is read again on every refresh, so the page follows a move that has just finished.
    const TKVSchoolTable table = TKVSchoolTable::Of(folder());
    lbSpeicherort->setText(QStringLiteral("Die Schülerdaten der Schule <b>%1</b> liegen in: <b>%2</b>")
                               .arg(m_school.toHtmlEscaped(), table.Exists() ? table.EngineText() : QStringLiteral("—")));
    const TKVServerAddress target = address();
    const bool complete = !target.host.isEmpty() && !target.database.isEmpty() && !target.schema.isEmpty() && !target.user.isEmpty();
    const bool writable = !m_school.isEmpty() && !m_prog.ReadOnly;
    // Moving to the server needs an existing table in a file, all four text fields filled and
    // write access. Moving back needs only write access and a table on a server.
    btZumServer->setEnabled(writable && table.Exists() && !table.OnServer() && complete);
    btZurDatei->setEnabled(writable && table.OnServer());
    // While the table is on a server, the fields only show its stored address and cannot be
    // edited.
    for (QWidget *field : std::initializer_list<QWidget *>{edRechner, edPort, edDatenbank, edSchema, edBenutzer, cbVerschluesselung})
        field->setEnabled(!table.OnServer());
}

void TKVServerMovePage::moveToServer()
{
    // When CheckAdminPassword fails, nothing is moved and no busy signal is sent.
    if (!m_prog.CheckAdminPassword())
        return;
    // The dialog locks its other controls on true. The false signal follows whatever the outcome
    // and comes before the message box.
    emit busyChanged(true);
    const TKVMoveOutcome outcome = TKVSchoolMove(m_data, folder()).ToServer(address(), m_progress);
    emit busyChanged(false);
    report(outcome);
    // The table is read again so the buttons and fields show where the pupils now are.
    refresh();
}

void TKVServerMovePage::moveToFile()
{
    // The same order as moveToServer: password check, busy on, move, busy off, report, refresh.
    if (!m_prog.CheckAdminPassword())
        return;
    emit busyChanged(true);
    const TKVMoveOutcome outcome = TKVSchoolMove(m_data, folder()).ToFile(m_progress);
    emit busyChanged(false);
    report(outcome);
    refresh();
}
