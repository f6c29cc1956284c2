#pragma once
// Pupils (and, from the report-card programs, the grades and absence days of
// the report cards 3.1 to 4.2) from a school of a sibling program, as one
// transaction: matched by name, first name and birth date, else by name and
// first name.

#include "exchange/KVImportCounts.h"
#include "exchange/KVSiblingSource.h"

#include <QString>

#include <memory>

class TdmData;
class TKVDatabase;
class TKVProgress;
class TKVPupilImport;

struct TKVSiblingImportOptions
{
    QString schoolYear = {};
    int level = 4;                             // 0: every level
    bool halfYears[4] = {false, false, false, false}; // 3.1, 3.2, 4.1, 4.2
    bool avSv = false;                         // AV/SV codes from the report cards' variables
};

class TKVSiblingImport
{
public:
    // Opens the school's files with the password (see SiblingPassword) and
    // counts the pupils to read. Throws TKVDbError (PasswordNeeded for a wrong
    // one) or TKVExchangeError (also for files without the tables it reads).
    TKVSiblingImport(const TKVSiblingProgram &program, const QString &schoolFolder, const QString &password,
                     const TKVSiblingImportOptions &options);
    ~TKVSiblingImport();

    // The pupils the import will read.
    int PupilCount() const;
    // Throws TKVExchangeError; the school is then unchanged.
    TKVImportCounts Import(TdmData &data, TKVProgress &progress);

    // The question before the run, and the closing message.
    QString QuestionText() const;
    static QString CountsText(const TKVSiblingProgram &program, const TKVImportCounts &counts);

private:
    QString selectSql() const;
    QVariantList selectParameters() const;
    bool takesGrades() const;
    void takeReportCards(TKVPupilImport &import, int pupilId) const;

    const TKVSiblingProgram &m_program;
    TKVSiblingImportOptions m_options;
    std::unique_ptr<TKVDatabase> m_pupils;
    std::unique_ptr<TKVDatabase> m_reportCards;
    int m_pupilCount = 0;
};

// The family's school-form codes: "OBS" → "OS", "GYM" → "GY", "FÖS" → "FÖ",
// "GES" → "GE", "IGS" → "IG", "KGS" → "KG", others their first two characters.
QString MapSchoolForm(const QString &code);
