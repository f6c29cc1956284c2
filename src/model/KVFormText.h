#pragma once
// Small text rules shared by the data fields of forms: composing addresses
// from parts that may be empty, and naming a half-year.

#include <QString>

// a when b is empty, b when a is empty, otherwise a + separator + b.
inline QString JoinText(const QString &a, const QString &b, const QString &separator)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    return a + separator + b;
}

// prefix + value, or empty text for an empty value.
inline QString PrefixedText(const QString &prefix, const QString &value)
{
    return value.isEmpty() ? QString() : prefix + value;
}

// 3 stands for the whole school year: "1. und 2."; any other n gives "n.".
inline QString HalfYearText(int halfYear)
{
    return halfYear == 3 ? QStringLiteral("1. und 2.") : QString::number(halfYear) + QLatin1Char('.');
}
