#include "model/Data.h"

#include "model/KVRecordRules.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVSchoolFiles.h"
#include "core/db/KVDbError.h"
#include "core/db/KVFilter.h"
#include "core/db/KVSchoolTable.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTransaction.h"
#include "model/KVAktuell.h"
#include "model/KVDBStatus.h"
#include "model/KVOthersChangesRefresh.h"
#include "model/KVSampleSchool.h"
#include "model/TZeugnis.h"
#include "model/kvSchule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <optional>

namespace {

TdmData *g_data = nullptr;

// Opens the table of school (its file, or its server) with the password in
// options, asking for another as long as one is typed. The password that
// opened it; none when nothing was typed. Throws TKVDbError for every other failure.
std::optional<QString> openWithPassword(TKVProg &prog, TKVDatabase &db, const TKVSchoolTable &table,
                                        TKVOpenOptions options, const QString &school)
{
    for (;;) {
        try {
            table.Open(db, options);
            return options.password;
        } catch (const TKVDbError &error) {
            if (error.Code() != TKVDbErrorCode::PasswordNeeded)
                throw;
            options.password = prog.AskDatabasePassword(prog.ProductName + QStringLiteral(" - ") + school, school);
            if (options.password.isEmpty())
                return std::nullopt;
        }
    }
}

const QString kSampleSchool = QStringLiteral("Musterschule");
const QString kSampleSchoolYear = QStringLiteral("2003/2004");

void showTask(TKVPromptIcon icon, const QString &instruction, const QString &content, bool beep = false)
{
    TKVTaskDialog dialog;
    dialog.title = KVProg().ProductName;
    dialog.icon = icon;
    dialog.instruction = instruction;
    dialog.content = content;
    dialog.beep = beep;
    KVPrompt().taskDialog(dialog);
}

} // namespace

TdmData &dmData()
{
    Q_ASSERT(g_data);
    return *g_data;
}

void SetDataModule(TdmData *data)
{
    g_data = data;
}

TdmData::TdmData(TKVProg &prog, QObject *parent)
    : QObject(parent)
    , m_prog(prog)
{
}

TdmData::~TdmData()
{
    CloseSchool();
    if (g_data == this)
        g_data = nullptr;
}

QString TdmData::DatabaseFolder() const
{
    return JoinPath(m_prog.DataFolder(), m_prog.DatabaseName);
}

QString TdmData::TableFileOf(const QString &folder)
{
    return TKVSchoolTable::Of(folder).File();
}

QStringList TdmData::SchoolNames(const QString &dataFolder)
{
    QStringList names;
    const QStringList folders = QDir(dataFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // Folders starting with a dot are the program's own work in progress, never schools.
    for (const QString &name : folders)
        if (!IsProgramDataFolder(name) && !name.startsWith(QLatin1Char('.')))
            names << name;
    return names;
}

void TdmData::RemoveStaleSideFiles(const QString &dataFolder)
{
    for (const QString &school : SchoolNames(dataFolder))
        if (const QString file = TableFileOf(JoinPath(dataFolder, school)); !file.isEmpty())
            RemoveSideFiles(file);
}

void TdmData::RememberPassword(const QString &table, const QString &password)
{
    if (!password.isEmpty())
        m_passwords.insert(QFileInfo(table).absoluteFilePath(), password);
}

std::optional<QString> TdmData::OpenTable(TKVDatabase &db, const TKVSchoolTable &table, TKVOpenOptions options,
                                          const QString &school)
{
    options.password = m_passwords.value(table.Key());
    const std::optional<QString> password = openWithPassword(m_prog, db, table, options, school);
    if (password)
        RememberPassword(table.Key(), *password);
    return password;
}

bool TdmData::openDatabase(const TKVSchoolTable &table, bool exclusive)
{
    TKVOpenOptions options;
    options.readOnly = m_prog.ReadOnly;
    options.exclusive = exclusive;
    const std::optional<QString> password = OpenTable(m_db, table, options, m_prog.DatabaseName);
    if (!password)
        return false;
    if (m_db.UsesOldKey() && !m_db.ReadOnly()) {
        options.password = *password;
        renewKey(table.File(), options);
    }
    return true;
}

// A school encrypted the way of older versions gets the current key. When
// that cannot be done now (another user has it open), it stays as it is
// until it is next opened.
void TdmData::renewKey(const QString &file, const TKVOpenOptions &options)
{
    m_db.Close();
    try {
        ChangeFilePassword(file, options.password, options.password);
    } catch (const TKVDbError &) {
        // opened the old way below
    }
    m_db.Open(file, options);
}

void TdmData::showOpenError(const QString &reason)
{
    showTask(TKVPromptIcon::Error, QStringLiteral("Datenbank konnte nicht geöffnet werden (Fehler 200)"),
             QStringLiteral("Die ausgewählte Datenbank <b>") + m_prog.DatabaseName
                 + QStringLiteral("</b> wurde nicht gefunden, ist beschädigt, durch ein Kennwort geschützt oder konnte aus anderen Gründen nicht geöffnet werden.\r\n\r\n")
                 + (reason.isEmpty() ? QString() : reason.toHtmlEscaped() + QStringLiteral("\r\n\r\n"))
                 + QStringLiteral("Abhilfe:</b></b>")
                 + QStringLiteral("• Wählen Sie eine andere Datenbank<br>(<i>Datei>Schule auswählen</i>)<br><br>")
                 + QStringLiteral("• Geben Sie ein gültiges Datenbankkennwort ein<br><br>")
                 + QStringLiteral("• Kontrollieren Sie die Netzwerkverbindungen<br>")
                 + QStringLiteral("• Führen Sie die Reparaturfunktion aus<br>(<i>Datei>Datensicherung>Reparieren</i>)<br><br>")
                 + QStringLiteral("• Ändern Sie den Datenordner<br>   (<i>Datei>Datensicherung>Speichern</i>)<br><br>")
                 + QStringLiteral("aktueller Datenordner:<br><br>") + m_prog.DataFolder(),
             true);
}

bool TdmData::IsSchoolName(const QString &name)
{
    static const QRegularExpression path(QStringLiteral("[/\\\\:]"));
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String(".") && trimmed != QLatin1String("..") && !name.contains(path);
}

QString TdmData::SchoolNameError(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Der Name der Schule darf nicht leer sein.");
    return QStringLiteral("Der Name der Schule darf keine Pfadangabe enthalten: ") + name;
}

bool TdmData::OpenSchool(bool exclusive)
{
    if (m_prog.DatabaseName.isEmpty() || !m_prog.EnsureDataFolder())
        return false;
    // The name may come from a settings file or the command line: it never leads out of the data folder.
    if (!IsSchoolName(m_prog.DatabaseName)) {
        KVPrompt().message(SchoolNameError(m_prog.DatabaseName), m_prog.ProductName, TKVPromptIcon::Error);
        m_prog.DatabaseName.clear();
        return false;
    }
    CloseSchool();
    bool opened = false;
    QString reason;
    try {
        const TKVSchoolTable table = TKVSchoolTable::Of(DatabaseFolder());
        if (!table.File().isEmpty())
            RemoveSideFiles(table.File());
        if (table.Exists() && openDatabase(table, exclusive)) {
            // An empty or foreign file is no outdated school: it cannot be opened at all.
            if (!HasTable(m_db, StudentTableName))
                throw TKVDbError(TKVDbErrorCode::Other, QStringLiteral("Die Datei enthält keine Schülerdaten."));
            if (!IsCurrentFormat(m_db)) {
                m_db.Close();
                showTask(TKVPromptIcon::Error, QStringLiteral("Die Datenbankversion ist veraltet."),
                         QStringLiteral("Bitte führen Sie zunächst die eingebaute Reparaturfunktion aus und öffnen Sie die Datenbank danach erneut.<br><br>(Menüpunkt: Datei>Datensicherung>Reparieren)"));
                return false; // DatabaseName stays, so the repair works on this school
            }
            m_table = std::make_unique<TKVTable>(m_db, StudentTableSchema());
            installTableEvents();
            // The stored order is the first one read: a large school reads its order once.
            m_table->SetIndexName(m_prog.StudentIndex);
            m_table->Open();
            opened = true;
        }
    } catch (const TKVDbError &error) {
        opened = false;
        reason = error.Message();
    }
    if (!opened) {
        CloseSchool();
        showOpenError(reason);
        m_prog.DatabaseName.clear();
        return false;
    }
    m_prog.ReadOnly = m_db.ReadOnly();
    KVDBStatus().Open = true;
    loadOpenedSchool();
    return true;
}

void TdmData::loadOpenedSchool()
{
    const QString folder = IncludeBackslash(DatabaseFolder());
    const QString settingsFile = JoinPath(folder, SchoolSettingsFile);

    TKVSchule &school = KVSchule();
    school.ClearSchoolData();
    school.SettingsFile = settingsFile;
    if (QFileInfo::exists(settingsFile))
        school.LoadSchoolData();
    else
        school.LoadSchoolDefaults();

    emit schoolFilesLoading(folder);

    TAktuell &current = KVAktuell();
    current.SettingsFile = settingsFile;
    current.LoadSettings();
    m_prog.FormHeaderFile = JoinPath(folder, QStringLiteral("Formularkopf.stv"));

    current.Schuljahr = m_prog.DatabaseName.toLower() == kSampleSchool.toLower() ? kSampleSchoolYear : SchoolYearOf(Today());
    try {
        SetStudentFilter(QStringLiteral("Schuljahr=") + QuotedFilterText(current.Schuljahr));
    } catch (const TKVDbError &) {
        SetStudentFilter(QString());
    }

    if (m_prog.DatabaseName == kSampleSchool)
        showTask(TKVPromptIcon::Information, QStringLiteral("Achtung Musterdaten!"),
                 QStringLiteral("Sie arbeiten zur Zeit mit der <b>Musterschule</b>. Verwenden Sie diese Datenbank nur zu Übungszwecken.<br><br>Legen Sie vor der Eingabe von eigenen Schülerdaten eine neue Schuldatenbank für Ihre eigene Schule an.<br><br>(Menüpunkt:  Datei>Schule auswählen>Neue Schule...)"));
    if (m_prog.ReadOnly)
        showTask(TKVPromptIcon::Shield, QStringLiteral("Datenbank schreibgeschützt!"),
                 QStringLiteral("<b>Die ausgewählte Datenbank ist schreibgeschützt.<br>Sie können die vorhandenen Daten anzeigen aber keine neuen Daten eingeben und speichern.</b><br><br>Ein Schreibschutz kann entstehen, weil der Administrator die Eingabe absichtlich gesperrt hat oder weil Sie unter einem Benutzerkonto mit eingeschränkten Rechten arbeiten und keine Zugriffsrechte für dem aktuellen Datenordner besitzen. In diesem Fall können Sie unter <i>Datei>Datensicherung>Speichern</i> einen anderen <i>Datenordner</i> auswählen."));
    LoadSchoolYears();
}

bool TdmData::CloseSchool()
{
    QCoreApplication::processEvents();
    KVDBStatus().Open = false;
    bool closed = true;
    try {
        if (m_table)
            m_table->Close();
    } catch (const TKVDbError &) {
        closed = false;
    }
    m_table.reset();
    m_db.Close();
    m_filter.clear();
    KVDBStatus().RecordCount = 0;
    emit schoolClosed();
    return closed;
}

bool TdmData::CreateSchoolFiles(const QString &name)
{
    const QString folder = JoinPath(m_prog.DataFolder(), name + QLatin1Char('/'));
    if (TKVSchoolTable::Of(folder).Exists()) {
        KVPrompt().beep();
        KVPrompt().message(QStringLiteral("Datenbank existiert bereits."));
        return false;
    }
    try {
        if (!ForceFolder(folder))
            throw TKVDbError(TKVDbErrorCode::Other, folder);
        TKVDatabase db;
        db.Open(JoinPath(folder, SchoolTableFile), {QString(), false, true, true});
        TKVTableProperties properties;
        properties.description = QStringLiteral("Deredozidivozidivevirev GS");
        CreateTable(db, StudentTableSchema(), properties);
        db.Close();
        if (!ForceFolder(JoinPath(folder, QStringLiteral("Eigene Vorlagen"))))
            throw TKVDbError(TKVDbErrorCode::Other, folder);
        return true;
    } catch (const TKVDbError &) {
        showTask(TKVPromptIcon::Error, QStringLiteral("Datenbank konnte nicht angelegt werden (Fehler 100)"),
                 QStringLiteral("Die Datenbank konnte nicht angelegt werden<br>Sie haben keine Berechtigung zum Speichern von Daten im aktuellen Datenordner.<br><br>")
                     + m_prog.DataFolder() + QStringLiteral("<br><br>") + QStringLiteral("Wenden Sie sich an den Administrator<br>")
                     + QStringLiteral("oder<br>") + QStringLiteral("Wählen Sie unter <i>Datei>Datensicherung>Speichern</i> einen anderen Datenordner<br>")
                     + QStringLiteral("(z.B. den vom Programm vorgegebenen Standardordner)"));
        return false;
    }
}

bool TdmData::CreateSampleSchool()
{
    return WriteSampleSchool(JoinPath(m_prog.DataFolder(), kSampleSchool + QLatin1Char('/')));
}

void TdmData::SetStudentFilter(const QString &filter)
{
    if (!m_table || !m_table->Active())
        return;
    m_table->SetFilter(filter); // an unreadable text keeps the old filter and throws
    m_filter = filter;
    updateRecordCount();
}

QStringList TdmData::distinctValues(const QString &field, const QString &schoolYear) const
{
    // Empty text and NULL form one group, as everywhere in this program.
    const QString column = QStringLiteral("IFNULL(") + field + QStringLiteral(", '')");
    QString sql = QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + StudentTableName;
    QVariantList params;
    if (!schoolYear.isEmpty()) {
        sql += QStringLiteral(" WHERE IFNULL(Schuljahr, '') = ?1");
        params << schoolYear;
    }
    // The server takes "1 COLLATE" for a number, not for the first column.
    sql += QStringLiteral(" GROUP BY 1 ORDER BY ") + column + QStringLiteral(" COLLATE GERMAN");
    TKVStatement statement = m_db.Prepare(sql);
    statement.BindAll(params);
    QStringList values;
    while (statement.Step())
        values << statement.Column(0).toString();
    return values;
}

QStringList TdmData::StoredSchoolYears() const
{
    return distinctValues(QStringLiteral("Schuljahr"), QString());
}

QStringList TdmData::PupilNames() const
{
    TKVStatement statement = m_db.Prepare(QStringLiteral("SELECT Name FROM ") + StudentTableName
                                          + QStringLiteral(" UNION SELECT Vorname FROM ") + StudentTableName);
    QStringList names;
    while (statement.Step())
        names << statement.Column(0).toString();
    return names;
}

void TdmData::LoadSchoolYears()
{
    QStringList &years = SchoolYearList();
    years.clear();
    try {
        years = StoredSchoolYears();
    } catch (const TKVDbError &) {
        KVPrompt().message(QStringLiteral("Fehler 301: Daten können nicht gelesen werden"));
    }
    if (!years.contains(KVAktuell().Schuljahr))
        years << KVAktuell().Schuljahr;
}

void TdmData::LoadClasses()
{
    TAktuell &current = KVAktuell();
    current.Klassen.clear();
    if (!m_db.IsOpen())
        return;
    try {
        const QString year = current.Schuljahr == AllSchoolYears ? QString() : current.Schuljahr;
        for (const QString &name : distinctValues(QStringLiteral("Klasse"), year))
            if (!name.isEmpty())
                current.Klassen << name;
    } catch (const TKVDbError &) {
        KVPrompt().message(QStringLiteral("Fehler 301: Klassendaten können nicht gelesen werden"));
    }
}

void TdmData::ChangeDatabasePassword(const QString &password)
{
    const QString file = TableFileOf(DatabaseFolder());
    const QString oldPassword = m_passwords.value(QFileInfo(file).absoluteFilePath());
    CloseSchool();
    try {
        if (file.isEmpty())
            throw TKVDbError(TKVDbErrorCode::Other, DatabaseFolder());
        ChangeFilePassword(file, oldPassword, password);
        m_passwords.remove(QFileInfo(file).absoluteFilePath());
        RememberPassword(file, password);
        TKVDatabase db;
        db.Open(file, {password, false, true, false});
        TKVTableProperties properties = ReadTableProperties(db);
        properties.userMajor = 1;
        properties.userMinor = 4;
        properties.locale = 1031;
        properties.description = QStringLiteral("Laufbahnempfehlung GS NI");
        WriteTableProperties(db, properties);
        KVPrompt().message(QStringLiteral("Das Datenbankkennwort wurde geändert."));
    } catch (const TKVDbError &) {
        KVPrompt().message(QStringLiteral("Fehler beim Ändern des Datenbankkennworts"), QString(), TKVPromptIcon::Error);
    }
}

bool TdmData::RepairStudentTable(const QString &folder)
{
    CloseSchool();
    ClearReadOnlyTree(folder);
    const TKVSchoolTable table = TKVSchoolTable::Of(folder);
    if (!table.Exists())
        return false;
    try {
        TKVDatabase db;
        if (!OpenTable(db, table, {.exclusive = true}, QFileInfo(folder).fileName()))
            return false;
        if (!IsCurrentFormat(db))
            UpgradeTable(db, StudentTableSchema());
        RebuildIndexes(db, StudentTableSchema());
        TKVTableProperties properties = ReadTableProperties(db);
        properties.locale = 1031;
        WriteTableProperties(db, properties);
        return CheckIntegrity(db).isEmpty();
    } catch (const TKVDbError &) {
        return false;
    }
}

bool TdmData::OptimizeStudentTable(const QString &folder)
{
    CloseSchool();
    const TKVSchoolTable table = TKVSchoolTable::Of(folder);
    if (!table.Exists())
        return true;
    try {
        TKVDatabase db;
        if (!OpenTable(db, table, {.exclusive = true}, QFileInfo(folder).fileName()))
            return false;
        Compact(db);
        return true;
    } catch (const TKVDbError &) {
        return false;
    }
}

bool TdmData::EmptyStudentTable()
{
    if (!OpenSchool(true))
        return false;
    bool emptied = true;
    try {
        TKVTransaction transaction(m_db);
        m_db.Execute(QStringLiteral("DELETE FROM ") + StudentTableName);
        transaction.Commit();
    } catch (const TKVDbError &) {
        emptied = false;
    }
    CloseSchool();
    return OpenSchool(false) && emptied;
}

TKVFieldReader TdmData::CurrentRecordReader() const
{
    const TKVTable *table = m_table.get();
    return [table](const QString &name) -> std::optional<QVariant> {
        if (!table || table->Schema().FieldIndex(name) < 0)
            return std::nullopt;
        return table->FieldValue(name);
    };
}

TKVFieldWriter TdmData::CurrentRecordWriter()
{
    TKVTable *table = m_table.get();
    return [table](const QString &name, const QVariant &value) {
        if (table->State() == TKVTableState::Browse)
            table->Edit();
        table->SetFieldValue(name, value);
    };
}

void TdmData::updateRecordCount()
{
    KVDBStatus().RecordCount = KVDBStatus().Open && m_table ? m_table->RecordCount() : 0;
}

void TdmData::installTableEvents()
{
    TKVTable &table = *m_table;
    table.OnNewRecord = [this](TKVTable &t) { newRecord(t); };
    table.BeforePost = [this](TKVTable &t) { beforePost(t); };
    table.BeforeDelete = [](TKVTable &t) { return !t.IsEmpty(); };
    table.BeforeClose = [](TKVTable &t) {
        if (t.State() == TKVTableState::Edit || t.State() == TKVTableState::Insert)
            t.Post();
    };
    table.OnCalcFields = [](TKVRecord &record) {
        record.SetValue(QStringLiteral("NameVorname"),
                        record.Value(QStringLiteral("Name")).toString() + QStringLiteral(", ")
                            + record.Value(QStringLiteral("Vorname")).toString());
    };
    table.OnPostError = [this](TKVTable &t, const TKVDbError &error) { return postError(t, error); };
    table.OnEditError = [this](TKVTable &t, const TKVDbError &error) { return editError(t, error); };
    connect(&table, &TKVTable::recordCountChanged, this, [this] { updateRecordCount(); });
    new TKVOthersChangesRefresh(table);
}

void NewStudentRecordDefaults(const TKVFieldWriter &write)
{
    write(QStringLiteral("ID"), QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
    write(QStringLiteral("Schuljahr"), SchoolYearOf(Today()));
    write(QStringLiteral("Geschlecht"), QStringLiteral("M"));
    WriteBlankGradesRecord(write);
}

void ApplyStudentSaveRules(const TKVFieldReader &read, const TKVFieldWriter &write)
{
    const auto value = [&read](const QString &field) { return read(field).value_or(QVariant()); };
    for (const char *field : {"Staat", "HJ_SF", "EW_SF", "EM_SF", "AM_SF", "RM_SF"})
        if (value(QString::fromLatin1(field)).toString() == QLatin1String("--"))
            write(QString::fromLatin1(field), QVariant());
    static const TKVDate firstBirthDate = DateFromQDate(QDate(1950, 1, 1));
    if (value(QStringLiteral("Geburtsdatum")).toInt() < firstBirthDate)
        write(QStringLiteral("Geburtsdatum"), QVariant());
    const QString year = value(QStringLiteral("Schuljahr")).toString();
    if (!SchoolYearList().contains(year))
        SchoolYearList() << year;
}

void TdmData::newRecord(TKVTable &table)
{
    NewStudentRecordDefaults([&table](const QString &name, const QVariant &value) { table.SetFieldValue(name, value); });
}

void TdmData::beforePost(TKVTable &table)
{
    ApplyStudentSaveRules([&table](const QString &name) { return std::optional<QVariant>(table.FieldValue(name)); },
                   [&table](const QString &name, const QVariant &value) { table.SetFieldValue(name, value); });
}

TKVErrorAction TdmData::postError(TKVTable &table, const TKVDbError &error)
{
    switch (error.Code()) {
    case TKVDbErrorCode::RecordChanged:
        // Another user stored the pupil since it was read: nothing is written
        // over that, and the user sees what is stored now.
        KVPrompt().message(QStringLiteral("Der Datensatz wurde von einem anderen Benutzer geändert. Die Daten werden jetzt aktualisiert."),
                           QString(), TKVPromptIcon::Warning);
        table.Cancel();
        table.Refresh();
        return TKVErrorAction::Abort;
    case TKVDbErrorCode::KeyViolation:
        KVPrompt().message(QStringLiteral("Datenbankfehler: Doppelter Eintrag in Schlüsselfeld!\rEin Datensatz mit diesem Eintrag ist bereits vorhanden.\rBitte ändern Sie die Daten und speichern Sie erneut."),
                           QString(), TKVPromptIcon::Error);
        return TKVErrorAction::Abort;
    case TKVDbErrorCode::TableLocked:
        return KVPrompt().question(QStringLiteral("Datenbankfehler:\rDie Tabelle ist zur Zeit gesperrt. Möchten Sie es erneut versuchen."),
                                   TKVButtons::YesNo, QString(), TKVPromptIcon::Warning) == TKVAnswer::Yes
            ? TKVErrorAction::Retry
            : TKVErrorAction::Abort;
    default:
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
        return TKVErrorAction::Abort;
    }
}

TKVErrorAction TdmData::editError(TKVTable &table, const TKVDbError &error)
{
    switch (error.Code()) {
    case TKVDbErrorCode::TableLocked:
        return postError(table, error);
    case TKVDbErrorCode::RecordChanged:
        KVPrompt().message(QStringLiteral("Der Datensatz wurde von einem anderen Benutzer geändert. Die Daten werden jetzt aktualisiert."),
                           QString(), TKVPromptIcon::Warning);
        table.Refresh();
        return TKVErrorAction::Retry;
    default:
        KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
        return TKVErrorAction::Abort;
    }
}
