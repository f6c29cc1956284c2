#include "KVBenchSchool.h"

#include "KVBenchForms.h"

#include "core/KVDate.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/Progini.h"
#include "core/db/KVTransaction.h"
#include "model/Data.h"

#include <QDate>
#include <QStringList>

bool CreateBenchmarkSchool(TKVProg &prog, const QString &folder, const QString &name, int pupils)
{
    // Both folders are set before the forms are installed and before the data module is built on
    // prog.
    prog.SetDataFolder(JoinPath(folder, QStringLiteral("Daten")));
    prog.SetFormsFolder(JoinPath(folder, QStringLiteral("Daten/Formulare")));
    InstallStandardForms(prog);
    TdmData data(prog);
    if (!data.CreateSchoolFiles(name))
        return false;
    // The name goes to prog only after the files exist, and before OpenSchool.
    prog.DatabaseName = name;
    if (!data.OpenSchool())
        return false;
    const QStringList forms{QStringLiteral("HS"), QStringLiteral("RS"), QStringLiteral("GY"), QStringLiteral("OS")};
    // Seven texts, used in turn through i % 7.
    const QList<QString> assessments = AssessmentTexts();
    TKVTable &table = data.tbDaten();
    TKVTransaction transaction(data.Database());
    // For i=5: Name0005, class 4b, born 2015-01-06, HJ_SF RS, EM_SF GY, EG_Zeit 15/24 = 0.625, and
    // EB2Name Name5 because 5 % 3 is nonzero; i=6 gets Anders.
    for (int i = 0; i < pupils; ++i) {
        table.Insert();
        // The lambda captures the table by reference and only shortens the calls below.
        const auto set = [&table](const char *field, const QVariant &value) { table.SetFieldValue(QLatin1String(field), value); };
        set("Name", QStringLiteral("Name%1").arg(i, 4, 10, QLatin1Char('0')));
        set("Vorname", QStringLiteral("Vorname%1").arg(i));
        set("Klasse", QStringLiteral("4") + QChar(u'a' + i % 4));
        set("Geburtsdatum", DateFromQDate(QDate(2015, 1, 1).addDays(i % 365)));
        set("Geburtsort", QStringLiteral("Musterhausen"));
        set("Strasse", QStringLiteral("Schulweg %1").arg(i));
        set("PLZ", QStringLiteral("00000"));
        set("Ort", QStringLiteral("Musterhausen"));
        set("EB1Anrede", QStringLiteral("Frau"));
        set("EB1Name", QStringLiteral("Name%1").arg(i));
        set("EB2Anrede", QStringLiteral("Herr"));
        set("EB2Name", i % 3 ? QStringLiteral("Name%1").arg(i) : QStringLiteral("Anders"));
        set("HJ_SF", forms[i % 4]);
        set("EM_SF", forms[(i + 1) % 4]);
        set("EM_Datum", Today());
        set("EG_Datum", Today());
        set("EG_Zeit", (14 + i % 4) / 24.0);
        set("Beurteilung", assessments[i % assessments.size()]);
        table.Post();
    }
    transaction.Commit();
    return true;
}

bool OpenSampleSchool(TKVProg &prog, TdmData &data, const QString &folder)
{
    prog.DataFolderOverride = JoinPath(folder, QStringLiteral("Daten"));
    prog.SetDataFolder(prog.DataFolderOverride);
    // The caller's data is registered before CreateSampleSchool and OpenSchool run on it.
    SetDataModule(&data);
    if (!data.CreateSampleSchool())
        return false;
    prog.DatabaseName = QStringLiteral("Musterschule");
    return data.OpenSchool();
}
