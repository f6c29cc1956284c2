#include "exchange/KVXmlDate.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSecondsPerDay = 24 * 60 * 60;

// The number at text[from, from + length) when it is all digits, else -1.
int digitsAt(const QString &text, int from, int length)
{
    int value = 0;
    for (int i = from; i < from + length; ++i) {
        if (i >= text.size() || !text[i].isDigit() || text[i].unicode() > '9')
            return -1;
        value = value * 10 + (text[i].unicode() - '0');
    }
    return value;
}

} // namespace

QString XmlDateTime(TKVDate date, double time)
{
    const QDate day = QDate(1899, 12, 30).addDays(date > 0 ? date : 0);
    const int seconds = std::clamp(int(std::lround(time * kSecondsPerDay)), 0, kSecondsPerDay - 1);
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
           + QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('Z');
}

double ReadXmlDateTime(const QString &text, bool &ok)
{
    ok = true;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return 0;
    const QDate date(year, month, day);
    int seconds = 0;
    if (text.size() > 16) {
        const int hour = digitsAt(text, 11, 2);
        const int minute = digitsAt(text, 14, 2);
        const int second = text.size() > 18 ? digitsAt(text, 17, 2) : 0;
        if (hour < 0 || minute < 0 || second < 0)
            return 0;
        if (!QTime::isValid(hour, minute, second)) {
            ok = false;
            return 0;
        }
        seconds = hour * 3600 + minute * 60 + second;
    }
    if (!date.isValid()) {
        ok = false;
        return 0;
    }
    return DateFromQDate(date) + double(seconds) / kSecondsPerDay;
}
