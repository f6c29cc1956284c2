/*
 * Fills the student table that the database benchmarks read. GeneratePupils creates the table,
 * then runs one prepared INSERT per pupil inside a single transaction that is committed after the
 * last row. A fixed seed makes names, levels, grades and school forms repeat from run to run. Only
 * the IDs come from fresh UUIDs.
 */
#include "KVBenchPupils.h"

#include "KVBenchNames.h"
#include "core/KVDate.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVStudentTable.h"
#include "core/db/KVTableMaintenance.h"
#include "core/db/KVTransaction.h"

#include <QDate>
#include <QRandomGenerator>
#include <QUuid>

void GeneratePupils(const TKVDatabase &db, int pupils)
{
    TKVTableProperties properties;
    properties.description = QStringLiteral("Deredozidivozidivevirev GS");
    CreateTable(db, StudentTableSchema(), properties);

    QRandomGenerator random(4711);
    TKVTransaction transaction(db);
    TKVStatement insert = db.Prepare(QStringLiteral(
        "INSERT INTO laufbahnempfehlung (ID, M, SNR, Schuljahr, Name, Vorname, Geschlecht, Geburtsdatum, Ort, Stufe, "
        "Klasse, Zensuren, Beurteilung, HJ_SF, EW_SF, EM_SF, AM_SF) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)"));
    for (int i = 0; i < pupils; ++i) {
        // The year cycles by row number: i=0 gives 2010/2011 and i=14 gives 2024/2025, so each of
        // the fifteen years gets about a fifteenth of the pupils.
        const int year = 2010 + i % 15;
        // bounded(2) yields 0 or 1, so the level is 3 or 4. Only level-4 rows get a justification
        // and school forms.
        const int level = 3 + random.bounded(2);
        const bool grade4 = level == 4;
        QByteArray grades(320, '\0');
        for (char &byte : grades)
            byte = char(random.bounded(256));
        // Reset before each rebinding so the same statement can run again.
        insert.Reset();
        // A braced list evaluates its elements left to right, so the draws from random come in a
        // fixed order. Day 1 to 28 is valid in every month. The last school form appears only when
        // bounded(3) is nonzero, in about two of three grade-4 rows.
        insert.BindAll({
            QUuid::createUuid().toString(QUuid::WithBraces).toUpper(),
            random.bounded(10) == 0,
            100000 + random.bounded(900000),
            QStringLiteral("%1/%2").arg(year).arg(year + 1),
            kSurnames[random.bounded(kSurnames.size())],
            kFirstNames[random.bounded(kFirstNames.size())],
            random.bounded(2) ? QStringLiteral("M") : QStringLiteral("W"),
            DateFromQDate(QDate(year - 9, 1 + random.bounded(12), 1 + random.bounded(28))),
            QString::fromUtf8("Göttingen"),
            level,
            QStringLiteral("%1%2").arg(level).arg(QChar('a' + random.bounded(4))),
            grades,
            grade4 ? QVariant(kJustification) : QVariant(),
            grade4 ? QVariant(kSchoolForms[random.bounded(kSchoolForms.size())]) : QVariant(),
            grade4 ? QVariant(kSchoolForms[random.bounded(kSchoolForms.size())]) : QVariant(),
            grade4 ? QVariant(kSchoolForms[random.bounded(kSchoolForms.size())]) : QVariant(),
            grade4 && random.bounded(3) ? QVariant(kSchoolForms[random.bounded(kSchoolForms.size())]) : QVariant(),
        });
        insert.Execute();
    }
    transaction.Commit();
}
