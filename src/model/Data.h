#pragma once
// The data module: the open school's database, its student table with the
// program's rules for new and stored records, the school-year and class
// lists, and the upkeep of school folders. Dialogs and lists work on its
// table `tbDaten` and its current record.

#include "core/db/KVDatabase.h"
#include "core/db/KVTable.h"
#include "model/KVFieldAccess.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class TKVProg;
class TKVSchoolTable;

class TdmData : public QObject
{
    Q_OBJECT
public:
    explicit TdmData(TKVProg &prog, QObject *parent = nullptr);
    ~TdmData() override;

    // Data folder + DatabaseName, without a trailing separator.
    QString DatabaseFolder() const;
    // The table file of a school folder (its name is looked up without regard
    // to case); empty when the folder has none or is a server school.
    static QString TableFileOf(const QString &folder);
    // A school is a folder of the data folder, named without any path: no
    // separator, no drive, not "." or "..".
    static bool IsSchoolName(const QString &name);
    // What the user is told when a school name is a path.
    static QString SchoolNameError(const QString &name);
    // The sub-folders of the data folder that may be schools, sorted by name
    // (the program's own folders are never offered).
    static QStringList SchoolNames(const QString &dataFolder);

    bool OpenSchool(bool exclusive = false);
    // Removes what interrupted upkeep left in the school folders (at start).
    static void RemoveStaleSideFiles(const QString &dataFolder);
    bool CloseSchool();
    // Creates the folder and empty table of a new school named `name` in the
    // data folder; shows the messages of a refusal or failure.
    bool CreateSchoolFiles(const QString &name);
    bool CreateSampleSchool();
    // Passwords typed in this run are forgotten (a new school is chosen).
    void ForgetPasswords() { m_passwords.clear(); }
    // A password known before the school is opened (a command-line run takes
    // it from its environment); asked for again when it does not fit. table:
    // the school's TKVSchoolTable::Key().
    void RememberPassword(const QString &table, const QString &password);
    // Opens a school's table (file or server) with the password kept for it,
    // asking for one where it is needed and keeping the one that opened it;
    // none when nothing was typed. Throws TKVDbError for other failures.
    std::optional<QString> OpenTable(TKVDatabase &db, const TKVSchoolTable &table, TKVOpenOptions options,
                                     const QString &school);

    void SetStudentFilter(const QString &filter);
    QString StudentFilter() const { return m_filter; }
    void LoadSchoolYears();
    // The school years of the table in order, "" standing for pupils without
    // one. Throws TKVDbError when they cannot be read.
    QStringList StoredSchoolYears() const;
    // The surnames and first names of all pupils of the school, each once.
    // Throws TKVDbError when they cannot be read.
    QStringList PupilNames() const;
    void LoadClasses();

    void ChangeDatabasePassword(const QString &password);
    // Both report whether the table is sound afterwards; an encrypted school
    // whose password is not known in this run is asked for it.
    bool RepairStudentTable(const QString &folder);
    bool OptimizeStudentTable(const QString &folder);
    bool EmptyStudentTable();

    TKVTable &tbDaten() { return *m_table; }
    const TKVDatabase &Database() const { return m_db; }
    // The fields of the current record for the pupil and grades records.
    TKVFieldReader CurrentRecordReader() const;
    TKVFieldWriter CurrentRecordWriter();

signals:
    // The school's own files are loaded here (text modules), after its
    // master data and before its settings; folder ends with a separator.
    void schoolFilesLoading(const QString &folder);
    void schoolClosed();

private:
    bool openDatabase(const TKVSchoolTable &table, bool exclusive);
    void renewKey(const QString &file, const TKVOpenOptions &options);
    // reason: the engine's own words (a server not reachable, say); may be empty.
    void showOpenError(const QString &reason);
    void loadOpenedSchool();
    void installTableEvents();
    void newRecord(TKVTable &table);
    void beforePost(TKVTable &table);
    TKVErrorAction postError(TKVTable &table, const TKVDbError &error);
    TKVErrorAction editError(TKVTable &table, const TKVDbError &error);
    void updateRecordCount();
    QStringList distinctValues(const QString &field, const QString &schoolYear) const;

    TKVProg &m_prog;
    TKVDatabase m_db;
    std::unique_ptr<TKVTable> m_table;
    QString m_filter;
    QHash<QString, QString> m_passwords; // table file → password typed in this run
};

TdmData &dmData();
// The data module of the run; set by the program at start.
void SetDataModule(TdmData *data);
