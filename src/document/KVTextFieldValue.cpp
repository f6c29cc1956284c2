/*
 * Computes the text a named field shows from a context of clock, page numbers, word count and file
 * name, and handles the state text of the check box field. Field names are matched exactly, case
 * included, and unknown names give an empty string. Check box states are read regardless of case,
 * and toggling answers in the same word pair as the state it was given.
 */
#include "document/KVTextFieldValue.h"

#include "core/KVDate.h"

#include <QRandomGenerator>

namespace {

QString randomUpTo(int highest)
{
    // bounded's upper limit is excluded, so results run from 1 to highest inclusive (RANDOM10
    // gives 1..10). Every call draws a new value.
    return QString::number(QRandomGenerator::global()->bounded(1, highest + 1));
}

} // namespace

QString TextFieldValue(const QString &name, const KVTextFieldContext &context)
{
    // All date fields use the context's time rather than the system clock, so one context gives
    // matching values across fields.
    const TKVDate today = DateFromQDate(context.now.date());
    if (name == QLatin1String("PAGE"))
        return QString::number(context.page);
    if (name == QLatin1String("NUMPAGES") || name == QLatin1String("SEITENZAHL"))
        return QString::number(context.pageCount);
    if (name == QLatin1String("WORTZAHL"))
        return QString::number(context.wordCount);
    if (name == QLatin1String("DATEINAME"))
        return context.fileName;
    if (name == QLatin1String("ZEIT"))
        return context.now.time().toString(QStringLiteral("hh:mm"));
    if (name == QLatin1String("DATUM"))
        return FormatDateText(today, QStringLiteral("d.m.yyyy"));
    if (name == QLatin1String("DATUM_LANG"))
        return FormatDateText(today, QStringLiteral("d. mmmm yyyy"));
    if (name == QLatin1String("JAHR"))
        return FormatDateText(today, QStringLiteral("yyyy"));
    if (name == QLatin1String("MONAT"))
        return FormatDateText(today, QStringLiteral("mmmm"));
    if (name == QLatin1String("WOCHENTAG"))
        return FormatDateText(today, QStringLiteral("dddd"));
    if (name == QLatin1String("SCHULJAHR"))
        return SchoolYearOf(today);
    if (name == QLatin1String("HALBJAHR"))
        return QString::number(HalfYearOf(today));
    // Any half year other than the first yields both half years.
    if (name == QLatin1String("HALBJAHR12"))
        return HalfYearOf(today) == 1 ? QStringLiteral("1.") : QStringLiteral("1. und 2.");
    if (name == QLatin1String("RANDOM10"))
        return randomUpTo(10);
    if (name == QLatin1String("RANDOM100"))
        return randomUpTo(100);
    return QString();
}

bool IsPageField(const QString &name)
{
    // The same three names that read page and pageCount in TextFieldValue.
    return name == QLatin1String("PAGE") || name == QLatin1String("NUMPAGES") || name == QLatin1String("SEITENZAHL");
}

namespace KVCheckBox {

QString fieldName()
{
    return QStringLiteral("FORMCHECKBOX");
}

QString defaultSource()
{
    return QStringLiteral("_Check");
}

bool isChecked(const QString &state)
{
    const QString lower = state.toLower();
    // Only these three words, in any case, count as checked; anything else, the empty state
    // included, is unchecked.
    return lower == QLatin1String("true") || lower == QLatin1String("on") || lower == QLatin1String("yes");
}

QString toggled(const QString &state)
{
    const bool checked = isChecked(state);
    const QString lower = state.toLower();
    // "ON" becomes "off" and "No" becomes "yes". A state outside both pairs, such as "1" or an
    // empty one, reads as unchecked and becomes "true".
    if (lower == QLatin1String("on") || lower == QLatin1String("off"))
        return checked ? QStringLiteral("off") : QStringLiteral("on");
    if (lower == QLatin1String("yes") || lower == QLatin1String("no"))
        return checked ? QStringLiteral("no") : QStringLiteral("yes");
    return checked ? QStringLiteral("false") : QStringLiteral("true");
}

} // namespace KVCheckBox
