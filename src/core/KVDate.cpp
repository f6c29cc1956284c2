#include "core/KVDate.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

const QDate kDayZero(1899, 12, 30);

QString &defaultFormat()
{
    static QString format = QStringLiteral("dd.mm.yyyy");
    return format;
}

// Turns a format with d/m/y letters into Qt's notation: month letters become
// "M", and a year of three or more letters is the four-digit year.
QString qtFormat(const QString &format)
{
    QString result;
    for (int i = 0; i < format.size();) {
        const QChar ch = format[i];
        int run = 1;
        while (i + run < format.size() && format[i + run].toLower() == ch.toLower())
            ++run;
        const QChar lower = ch.toLower();
        if (lower == QLatin1Char('m'))
            result += QString(qMin(run, 4), QLatin1Char('M'));
        else if (lower == QLatin1Char('y'))
            result += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (lower == QLatin1Char('d'))
            result += QString(qMin(run, 4), QLatin1Char('d'));
        else if (ch.isLetter())
            result += QLatin1Char('\'') + QString(run, ch) + QLatin1Char('\'');
        else
            result += QString(run, ch);
        i += run;
    }
    return result;
}

int fullYear(int year, int digits)
{
    if (digits > 2)
        return year;
    // Two-digit years: the 50-year window of the old program.
    return year < 50 ? 2000 + year : 1900 + year;
}

} // namespace

TKVDate DateFromQDate(const QDate &date)
{
    return date.isValid() ? static_cast<TKVDate>(kDayZero.daysTo(date)) : 0;
}

QDate QDateFromDate(TKVDate date)
{
    return date < 1 ? QDate() : kDayZero.addDays(date);
}

TKVDate Today()
{
    return DateFromQDate(QDate::currentDate());
}

QString DefaultDateFormat()
{
    return defaultFormat();
}

void SetDefaultDateFormat(const QString &format)
{
    defaultFormat() = format;
}

QString FormatDateText(TKVDate date, const QString &format)
{
    if (date < 1)
        return QString();
    const QString pattern = format.isEmpty() ? defaultFormat() : format;
    return QLocale(QLocale::German, QLocale::Germany).toString(QDateFromDate(date), qtFormat(pattern));
}

TKVDate ParseDateText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool isNumber = false;
    const int year = trimmed.toInt(&isNumber);
    if (isNumber)
        return year > 0 ? DateFromQDate(QDate(year, 1, 1)) : 0;

    // The German short date: day.month.year, the year may be missing or have two digits.
    static const QRegularExpression german(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(?:(\\d{2}|\\d{4}))?$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    QDate date;
    if (const auto match = german.match(trimmed); match.hasMatch()) {
        const QString yearText = match.captured(3);
        const int y = yearText.isEmpty() ? QDate::currentDate().year() : fullYear(yearText.toInt(), yearText.size());
        date = QDate(y, match.captured(2).toInt(), match.captured(1).toInt());
    } else if (const auto isoMatch = iso.match(trimmed); isoMatch.hasMatch()) {
        date = QDate(isoMatch.captured(1).toInt(), isoMatch.captured(2).toInt(), isoMatch.captured(3).toInt());
    }
    return DateFromQDate(date);
}

QString SchoolYearOf(TKVDate date)
{
    const QDate day = QDateFromDate(date);
    if (!day.isValid())
        return QString();
    const int first = day.month() >= 8 ? day.year() : day.year() - 1;
    return QString::number(first) + QLatin1Char('/') + QString::number(first + 1);
}

int HalfYearOf(TKVDate date)
{
    const QDate day = QDateFromDate(date);
    if (!day.isValid())
        return 0;
    return (day.month() >= 8 || day.month() == 1) ? 1 : 2;
}
