#include "exchange/KVReportCard.h"

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "forms/Formulardaten.h"
#include "model/TZeugnis.h"

#include <QHash>

QString MapAvSvCode(const QString &digit)
{
    static const QString codes[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                    QStringLiteral("e")};
    bool ok = false;
    const int value = digit.toInt(&ok);
    return ok && digit.size() == 1 && value >= 1 && value <= 5 ? codes[value - 1] : QString();
}

TFormularDaten HarvestReportCard(const QByteArray &data, bool avSv)
{
    KVDocument document;
    KVDocumentIO::read(data, document);
    TFormularDaten values = HarvestReportFields(document);
    for (const QString name : {QStringLiteral("KZ_AV"), QStringLiteral("KZ_SV")})
        values.Add(name, avSv ? MapAvSvCode(document.ReadDocumentVariable(name)) : QString());
    return values;
}

TZeugnis ImportedGradesRecord(const TKVHalfYearValue &valueOf)
{
    TZeugnis grades;
    auto add = [&](const char *code, const char *kind, bool filled) {
        const QString name = QString::fromLatin1(code);
        QString values[4];
        for (int halfYear = 0; filled && halfYear < 4; ++halfYear)
            values[halfYear] = valueOf(name, halfYear);
        grades.AddEntry(name, QString::fromLatin1(kind), values[0], values[1], values[2], values[3]);
    };
    for (const char *code : {"Klasse", "Schuljahr", "Lehrer"})
        add(code, "D", false);
    for (const char *code : {"FTGUE", "FTGE", "KAV", "KSV"})
        add(code, "D", true);
    for (const char *code : {"DE", "RS", "SF", "FS", "SU", "RE", "MA", "MU", "KU", "WK", "TG", "SP"})
        add(code, "N", true);
    add("F1", "N", false);
    add("F1_Fach", "D", false);
    for (const char *code : {"AG", "IN", "AV", "SV", "BM"})
        add(code, "T", false);
    return grades;
}

TZeugnis GradesRecordOf(const TFormularDaten (&halfYears)[4])
{
    static const QHash<QString, QString> names{{QStringLiteral("KAV"), QStringLiteral("KZ_AV")},
                                               {QStringLiteral("KSV"), QStringLiteral("KZ_SV")},
                                               {QStringLiteral("FS"), QStringLiteral("Note_FS1")},
                                               {QStringLiteral("WK"), QStringLiteral("Note_WE")}};
    return ImportedGradesRecord([&](const QString &code, int halfYear) {
        const TFormularDaten &card = halfYears[halfYear];
        if (code == QLatin1String("FTGE")) {
            // Excused days: all days minus the unexcused ones; what is no number counts 0.
            const int excused = card.ValueOf(QStringLiteral("FTG")).toInt() - card.ValueOf(QStringLiteral("FTGUE")).toInt();
            return excused > 0 ? QString::number(excused) : QString();
        }
        if (code == QLatin1String("FTGUE"))
            return card.ValueOf(code);
        return card.ValueOf(names.value(code, QStringLiteral("Note_") + code));
    });
}
