#include "exchange/KVReportCard.h"

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "model/TZeugnis.h"

QString TKVReportCardValues::Value(const QString &name) const
{
    for (const auto &[key, value] : m_values)
        if (key == name)
            return value;
    return {};
}

QString MapAvSvCode(const QString &digit)
{
    static const QString codes[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                    QStringLiteral("e")};
    bool ok = false;
    const int value = digit.toInt(&ok);
    return ok && digit.size() == 1 && value >= 1 && value <= 5 ? codes[value - 1] : QString();
}

TKVReportCardValues HarvestReportCard(const QByteArray &data, bool avSv)
{
    KVDocument document;
    KVDocumentIO::read(data, document);
    TKVReportCardValues values;
    for (const KVFieldRange &field : KVFields::collect(document)) {
        if (field.kind != KVFieldKind::Data)
            continue;
        const QStringList parts = field.name.split(QLatin1Char('@'));
        if (parts.size() >= 2 && parts[1] == QLatin1String("zeugnis"))
            values.Add(parts[0], field.content().trimmed());
    }
    for (const QString name : {QStringLiteral("KZ_AV"), QStringLiteral("KZ_SV")})
        values.Add(name, avSv ? MapAvSvCode(document.ReadDocumentVariable(name)) : QString());
    return values;
}

TZeugnis GradesRecordOf(const TKVReportCardValues (&halfYears)[4])
{
    TZeugnis grades;
    auto add = [&](const QString &code, const QString &kind, const auto &valueOf) {
        grades.AddEntry(code, kind, valueOf(halfYears[0]), valueOf(halfYears[1]), valueOf(halfYears[2]), valueOf(halfYears[3]));
    };
    auto from = [](const char *name) {
        return [name](const TKVReportCardValues &card) { return card.Value(QString::fromLatin1(name)); };
    };
    const auto empty = [](const TKVReportCardValues &) { return QString(); };
    const QString data = QStringLiteral("D");
    const QString grade = QStringLiteral("N");
    const QString text = QStringLiteral("T");
    add(QStringLiteral("Klasse"), data, empty);
    add(QStringLiteral("Schuljahr"), data, empty);
    add(QStringLiteral("Lehrer"), data, empty);
    add(QStringLiteral("FTGUE"), data, from("FTGUE"));
    add(QStringLiteral("FTGE"), data, [](const TKVReportCardValues &card) {
        // Excused days: all days minus the unexcused ones; what is no number counts 0.
        const int excused = card.Value(QStringLiteral("FTG")).toInt() - card.Value(QStringLiteral("FTGUE")).toInt();
        return excused > 0 ? QString::number(excused) : QString();
    });
    add(QStringLiteral("KAV"), data, from("KZ_AV"));
    add(QStringLiteral("KSV"), data, from("KZ_SV"));
    const QList<QPair<const char *, const char *>> subjects{{"DE", "Note_DE"}, {"RS", "Note_RS"}, {"SF", "Note_SF"},
                                                            {"FS", "Note_FS1"}, {"SU", "Note_SU"}, {"RE", "Note_RE"},
                                                            {"MA", "Note_MA"}, {"MU", "Note_MU"}, {"KU", "Note_KU"},
                                                            {"WK", "Note_WE"}, {"TG", "Note_TG"}, {"SP", "Note_SP"}};
    for (const auto &[code, name] : subjects)
        add(QString::fromLatin1(code), grade, from(name));
    add(QStringLiteral("F1"), grade, empty);
    add(QStringLiteral("F1_Fach"), data, empty);
    for (const char *code : {"AG", "IN", "AV", "SV", "BM"})
        add(QString::fromLatin1(code), text, empty);
    return grades;
}
