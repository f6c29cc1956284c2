/*
 * Writes and reads class files: password-encrypted archives holding one class's pupils of a school
 * year as a database table, along with the school's settings file, text modules and forms. Export
 * copies the pupils into an in-memory table, adds it and the other files to an archive with a
 * fixed comment, and returns the pupil count. Import checks the password, comment and entry names,
 * reads the table into memory and extracts the chosen parts to a staging folder. It then imports
 * each pupil, swaps the staged files into place, commits the pupils and reloads what changed.
 * Failures are thrown as TKVExchangeError with German messages.
 */
#include "exchange/KVClassFile.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVZip.h"
#include "core/Progini.h"
#include "core/KVSettingsStore.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVDbError.h"
#include "core/db/KVMemoryFile.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTransaction.h"
#include "core/KVPartFolder.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVFileStage.h"
#include "exchange/KVProgressRun.h"
#include "exchange/KVPupilImport.h"
#include "model/Data.h"
#include "model/kvSchule.h"
#include "textmodules/KVTextbau.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The password used when the user settings hold none.
const QString kDefaultPassword = QStringLiteral("K3r_W");
const QString kTextModules = QStringLiteral("textbausteine.tbs");
const QString kSchoolIni = QStringLiteral("schule.ini");
const QString kFormHeader = QStringLiteral("Formularkopf.stv");
const QString kNotValid = QStringLiteral("Die ausgewählte Klassendatei enthält keine gültigen Daten");
const QString kUnreadable = QStringLiteral("Die Klassendatei konnte nicht gelesen werden.");
// Far beyond the table of any class (a few hundred KiB): it is read into memory.
constexpr qint64 kLargestClassTable = 256 * 1024 * 1024;

bool isForm(const QString &name)
{
    // Matches without regard to case: "ZEUGNIS.STV" counts as a form.
    return name.endsWith(QLatin1String(".stv"), Qt::CaseInsensitive);
}

QStringList formsIn(const QString &folder)
{
    QStringList files;
    // Plain files only, sorted by name, without subfolders.
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        if (isForm(info.fileName()))
            files << info.absoluteFilePath();
    return files;
}

// The file of that name in the folder, its name looked up without regard to case; empty when none.
QString existingFile(const QString &folder, const QString &name)
{
    const QString real = RealFileName(JoinPath(folder, name));
    return real.isEmpty() ? QString() : JoinPath(folder, real);
}

// The class table holds pupils in clear text: it is built in memory and goes
// into the archive from there, so that no disk ever holds it unencrypted.
// Returns the number of pupils.
int writeClassTable(const TKVDatabase &school, const QString &schoolYear, const QString &klasse, const TKVMemoryFile &table)
{
    const TKVTableSchema &schema = StudentTableSchema();
    // Opened under the memory file's name; the export then archives that file's Content().
    TKVDatabase classTable;
    TKVOpenOptions options;
    options.create = true;
    options.inMemory = true;
    classTable.Open(table.Name(), options);
    classTable.Execute(schema.CreateTableSql(classTable.Dialect()));
    // All inserts run in one transaction, committed once after the last row.
    TKVTransaction transaction(classTable);
    QStringList placeholders;
    // One placeholder per stored field: three fields give "?,?,?".
    for (int field = 0; field < schema.StoredCount(); ++field)
        placeholders << QStringLiteral("?");
    TKVStatement insert = classTable.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                 .arg(QuoteIdentifier(StudentTableName), schema.ColumnListSql(),
                                                      placeholders.join(QLatin1Char(','))));
    TKVStatement select = school.Prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE IFNULL(Schuljahr, '') = ? AND IFNULL(Klasse, '') = ? "
                       "ORDER BY Klasse COLLATE GERMAN, Geschlecht COLLATE GERMAN, Name COLLATE GERMAN, Vorname COLLATE GERMAN")
            .arg(schema.ColumnListSql(), QuoteIdentifier(StudentTableName)));
    select.BindAll({schoolYear, klasse});
    int count = 0;
    while (select.Step()) {
        // Each row clears the previous bindings before binding its own values.
        insert.Reset();
        for (int field = 0; field < schema.StoredCount(); ++field)
            insert.Bind(field + 1, select.Column(field));
        insert.Execute();
        ++count;
    }
    transaction.Commit();
    return count;
}

QString zipError(const QString &sentence, const QString &reason)
{
    // A sentence "Fehler" with the reason "Datenträger voll" gives "Fehler (Datenträger voll)".
    return reason.isEmpty() ? sentence : QStringLiteral("%1 (%2)").arg(sentence, reason);
}

// The files of a class file staged beside their targets; a killed run's
// folder goes with the next run into that folder.
void openPartFolder(const KVPartFolder &parts, const QString &sentence)
{
    if (!parts.isValid())
        throw TKVExchangeError(zipError(sentence, parts.errorString()));
}

// The class table of an opened class file, read into memory (it holds the
// pupils in clear text).
QByteArray readClassTable(TKVZipReader &archive)
{
    const int index = archive.indexOf(ClassTableEntry);
    // An archive without the class table is not a readable class file.
    if (index < 0)
        throw TKVExchangeError(kUnreadable);
    if (archive.entries()[index].size > kLargestClassTable)
        throw TKVExchangeError(zipError(kUnreadable, QStringLiteral("Die Schülertabelle der Klassendatei ist zu groß.")));
    QByteArray table;
    if (!archive.read(index, table))
        throw TKVExchangeError(archive.fault() == TKVZipFault::Password
                                   ? zipError(kUnreadable, QStringLiteral("Das Kennwort der Klassendatei stimmt nicht."))
                                   : zipError(kUnreadable, archive.errorString()));
    return table;
}

// Extracts the entry and stages it for its target.
void stageEntry(TKVZipReader &archive, int index, const QString &folder, const QString &target, TKVFileStage &stage)
{
    const QString name = archive.entries()[index].name;
    const QString file = JoinPath(folder, name);
    // The entry is extracted under its archive name in the staging folder, and the stage records
    // its target.
    if (!archive.extract(index, file))
        throw TKVExchangeError(zipError(kUnreadable, archive.errorString()));
    stage.Stage(file, target);
}

void stageParts(TKVZipReader &archive, const QString &folder, const TKVClassFileParts &parts, const QString &schoolFolder,
                const QString &formsFolder, TKVFileStage &stage)
{
    // Entries that belong to no chosen part are skipped. The form header is tested before the
    // general form test because it also ends in .stv, and it goes to the school folder, not the
    // forms folder.
    for (int index = 0; index < archive.entries().size(); ++index) {
        const QString name = archive.entries()[index].name;
        if (parts.schoolData && name.compare(kSchoolIni, Qt::CaseInsensitive) == 0)
            stageEntry(archive, index, folder, JoinPath(schoolFolder, kSchoolIni), stage);
        else if (parts.textModules && name.compare(kTextModules, Qt::CaseInsensitive) == 0)
            stageEntry(archive, index, folder, JoinPath(schoolFolder, kTextModules), stage);
        else if (parts.forms && name.compare(kFormHeader, Qt::CaseInsensitive) == 0)
            stageEntry(archive, index, folder, JoinPath(schoolFolder, kFormHeader), stage);
        else if (parts.forms && isForm(name))
            stageEntry(archive, index, folder, JoinPath(formsFolder, name), stage);
    }
}

void importPupils(const QByteArray &tableBytes, TKVPupilImport &import, TKVProgress &progress)
{
    const TKVTableSchema &schema = StudentTableSchema();
    const TKVMemoryFile table(tableBytes);
    TKVDatabase classTable;
    try {
        TKVOpenOptions options;
        options.inMemory = true;
        // Opened as untrusted, as the file comes from outside.
        options.untrusted = true;
        // Class tables are never encrypted: a file the engine cannot open or
        // read as a plain table of pupils is damaged.
        const auto damagedIfFails = [](auto read) {
            try {
                return read();
            } catch (const TKVDbError &) {
                throw TKVExchangeError(zipError(kUnreadable, QStringLiteral("Die Schülertabelle der Klassendatei ist beschädigt.")));
            }
        };
        damagedIfFails([&] { classTable.Open(table.Name(), options); });
        // The count sets the total of the progress run.
        const int count = damagedIfFails([&] {
            return classTable.Value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QuoteIdentifier(StudentTableName))).toInt();
        });
        TKVStatement rows = damagedIfFails([&] {
            // rowid order follows the insertion order, and so the export's sort order.
            return classTable.Prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                          .arg(schema.ColumnListSql(), QuoteIdentifier(StudentTableName)));
        });
        const TKVProgressRun run(progress, QStringLiteral("Schülerdaten werden eingelesen"), count);
        const int idField = schema.FieldIndex(QStringLiteral("ID"));
        int position = 0;
        while (rows.Step()) {
            // Each column is converted from its stored form to the field's value.
            auto value = [&](int field) { return schema.Field(field).FromStorage(rows.Column(field)); };
            import.Open(value(schema.FieldIndex(QStringLiteral("Name"))).toString(),
                        value(schema.FieldIndex(QStringLiteral("Vorname"))).toString(),
                        value(schema.FieldIndex(QStringLiteral("Geburtsdatum"))).toInt());
            for (int field = 0; field < schema.StoredCount(); ++field)
                if (field != idField) // a pupil found keeps its ID, a new one gets its own
                    import.Set(schema.Field(field).name, value(field));
            import.Post();
            TKVPupilImport::Step(progress, ++position);
        }
    } catch (const TKVDbError &error) {
        throw TKVExchangeError(zipError(kUnreadable, error.Message()));
    }
}

} // namespace

QString ClassFilePassword(const TKVProg &prog)
{
    // Read from the user settings, section "Datenaustausch".
    return OpenUserSettings(prog)->ReadString(QStringLiteral("Datenaustausch"), QStringLiteral("Klassendatei-Kennwort"),
                                              kDefaultPassword);
}

QString ClassFileName(const QString &klasse)
{
    // The class "5a" gives "DAZ_Klasse_5a.dat".
    return QStringLiteral("DAZ_Klasse_") + klasse + QStringLiteral(".dat");
}

int ExportClassFile(TdmData &data, const QString &schoolYear, const QString &klasse, const QString &fileName,
                    TKVProgress &progress)
{
    // The path is shown with the platform's separators.
    const QString cannotWrite = QStringLiteral("Die Klassendatei %1 kann nicht geschrieben werden.").arg(QDir::toNativeSeparators(fileName));
    const TKVMemoryFile table;
    int count = 0;
    try {
        count = writeClassTable(data.Database(), schoolYear, klasse, table);
    } catch (const TKVDbError &error) {
        // Any database error while copying the pupils is reported as error 301 with its message.
        throw TKVExchangeError(zipError(QStringLiteral("Fehler 301: Daten können nicht gelesen werden"), error.Message()));
    }
    // An empty class ends the export before any archive is started.
    if (count == 0)
        throw TKVExchangeError(QStringLiteral("Die Klasse %1 hat im Schuljahr %2 keine Schüler.").arg(klasse, schoolYear));

    const TKVProg &prog = KVProg();
    const QString schoolFolder = data.DatabaseFolder();
    TKVZipWriter archive(fileName);
    archive.setEncryption(TKVZipEncryption::Pkware, ClassFilePassword(prog));
    archive.setComment(ClassFileComment);
    QStringList names;
    auto add = [&](const QString &file) {
        const QString name = QFileInfo(file).fileName();
        // An empty path (no file found) or a name the archive already holds, compared without
        // regard to case, is skipped, so the first file of each name wins.
        if (file.isEmpty() || names.contains(name, Qt::CaseInsensitive))
            return;
        names << name;
        if (!archive.addFile(name, file))
            throw TKVExchangeError(zipError(cannotWrite, archive.errorString()));
    };
    // The table's name is reserved first, so no file of that name can replace it.
    names << ClassTableEntry;
    if (!archive.addData(ClassTableEntry, table.Content()))
        throw TKVExchangeError(zipError(cannotWrite, archive.errorString()));
    // The school's own text modules take precedence over the program's.
    const QString ownModules = existingFile(schoolFolder, kTextModules);
    add(!ownModules.isEmpty() ? ownModules : existingFile(prog.ProgramFolder(), kTextModules));
    add(existingFile(schoolFolder, kSchoolIni));
    // The school's own forms (its form header) before those of the forms folder.
    for (const QString &form : formsIn(schoolFolder))
        add(form);
    // A form whose name the school folder already supplied is skipped.
    for (const QString &form : formsIn(prog.FormsFolder()))
        add(form);
    // Closing writes the archive and reports progress from 0 to 100; a cancelled run has its own
    // message.
    if (!archive.close(progress, 0, 100))
        throw TKVExchangeError(archive.fault() == TKVZipFault::Cancelled
                                   ? QStringLiteral("Der Datenexport wurde abgebrochen. Es wurde keine Datei geschrieben.")
                                   : zipError(cannotWrite, archive.errorString()));
    return count;
}

QString ClassFileExportedText(const QString &fileName, const QString &klasse)
{
    // Lines are separated by CR LF.
    return QStringLiteral("Die Klassendatei \"%1\" wurde erstellt.\r\n\r\nDiese Datei enthält alle Schülerdaten der Klasse %2,\r\n"
                          "die Schuldaten, Textbausteine und Formulare\r\n\r\nAuf anderen Rechnern können Sie diese Daten\r\n"
                          "über \"Klassendatei einlesen...\" einlesen.")
        .arg(QFileInfo(fileName).fileName(), klasse);
}

TKVImportCounts ImportClassFile(TdmData &data, const QString &fileName, const TKVClassFileParts &parts,
                                TKVProgress &progress)
{
    TKVZipReader archive;
    // A wrong password and a foreign comment both give the same message.
    if (!archive.open(fileName, ClassFilePassword(KVProg())) || archive.comment() != ClassFileComment)
        throw TKVExchangeError(kNotValid);
    // Every entry has a bare name; any other could be meant to land outside the folders.
    for (const TKVZipEntry &entry : archive.entries())
        if (!KVZipEntryName::IsBareName(entry.name) || KVZipEntryName::SafeRelativePath(entry.name).isNull())
            throw TKVExchangeError(QStringLiteral("Die Klassendatei enthält den unzulässigen Eintrag \"%1\". Es wurden keine Daten "
                                                  "übernommen.")
                                       .arg(entry.name));
    // The table is read before anything is extracted, so a bad table stops the import with no
    // files staged.
    const QByteArray table = readClassTable(archive);
    // The staging folder is named after the class table entry, inside the database folder.
    const KVPartFolder work(JoinPath(data.DatabaseFolder(), ClassTableEntry));
    openPartFolder(work, kUnreadable);
    TKVFileStage stage;
    stageParts(archive, work.path(), parts, data.DatabaseFolder(), KVProg().FormsFolder(), stage);

    TKVPupilImport import(data, TKVPupilMatch::NameBirthDateThenName);
    importPupils(table, import, progress);
    // A file that cannot be replaced leaves the pupils uncommitted (taken back with the import);
    // a commit that fails puts the replaced files back (with the stage).
    stage.Swap();
    import.Commit();
    stage.Finish();

    // The class list is always reloaded; school data and text modules only when they were
    // imported.
    data.LoadClasses();
    if (parts.schoolData) {
        // The school settings now come from the file just placed in the database folder.
        KVSchule().SettingsFile = JoinPath(data.DatabaseFolder(), kSchoolIni);
        KVSchule().LoadSchoolData();
    }
    if (parts.textModules) {
        KVTextbausteine().SetFileName(JoinPath(data.DatabaseFolder(), kTextModules));
        KVTextbausteine().Load();
    }
    return import.Counts();
}

QString ClassFileCountsText(const TKVImportCounts &counts)
{
    // The same word serves for both the singular and the plural count.
    return counts.Text(QStringLiteral("Datenimport abgeschlossen:"), QStringLiteral("Schüler"), QStringLiteral("Schüler"));
}
