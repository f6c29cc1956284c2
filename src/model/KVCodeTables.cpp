#include "model/KVCodeTables.h"

#include <QHash>

QString GenderCodeOf(const QString &input)
{
    return input == QLatin1String("gMaennlich") ? QStringLiteral("M") : QStringLiteral("W");
}

QString NationalityCodeOf(const QString &input)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Deutschland"), QStringLiteral("DE")},
        {QStringLiteral("Türkei"), QStringLiteral("TR")},
        {QStringLiteral("Italien"), QStringLiteral("I")}};
    return table.value(input);
}

QString ReligionCodeOf(const QString &input)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("ev"), QStringLiteral("EV")},
        {QStringLiteral("evangelisch"), QStringLiteral("EV")},
        {QStringLiteral("katholisch"), QStringLiteral("RK")},
        {QStringLiteral("islam"), QStringLiteral("IS")},
        {QStringLiteral("werte und normen"), QStringLiteral("WN")},
        {QStringLiteral("ohne"), QStringLiteral("--")},
        {QStringLiteral("sonstig"), QStringLiteral("SO")}};
    return table.value(input.toLower());
}

QString SchoolFormCodeOf(const QString &input)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("Grundschule"), QStringLiteral("GS")},
        {QStringLiteral("Hauptschule"), QStringLiteral("HS")},
        {QStringLiteral("Realschule"), QStringLiteral("RS")},
        {QStringLiteral("Oberschule"), QStringLiteral("OBS")},
        {QStringLiteral("Gymnasium"), QStringLiteral("GY")},
        {QStringLiteral("Förderschule"), QStringLiteral("FÖS")}};
    return table.value(input);
}

QString RecommendationCodeOf(const QString &input)
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("empfHauptschule"), QStringLiteral("HS")},
        {QStringLiteral("empfRealschule"), QStringLiteral("RS")},
        {QStringLiteral("empfGymnasium"), QStringLiteral("GY")},
        {QStringLiteral("empfGesamtschule"), QStringLiteral("GE")},
        {QStringLiteral("empfFörderschule"), QStringLiteral("FÖ")}};
    return table.value(input);
}

int GradeLevelOfClass(const QString &className)
{
    bool ok = false;
    int level = className.left(2).toInt(&ok);
    if (!ok || level == 0)
        level = className.left(1).toInt(&ok);
    return ok && level < 14 ? level : 0;
}

QString GenderWordForm(const QString &text, const QString &gender)
{
    const QString upper = gender.toUpper();
    if (upper == QLatin1String("M"))
        return text.section(QLatin1Char('/'), 0, 0);
    if (upper == QLatin1String("W"))
        return text.section(QLatin1Char('/'), 1, 1);
    return text;
}
