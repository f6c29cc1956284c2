/*
 * Converts a block format's tab stops in both directions between two forms. One is Qt's pixel tab
 * list with a parallel string holding one leader digit per stop; the other is a list of KVTabStop
 * in twips. Both of and set sort the stops by position.
 */
#include "document/KVTabStop.h"

#include "document/KVTextProperty.h"
#include "document/KVTwips.h"

#include <algorithm>

namespace {

constexpr int kLeaderCount = int(KVTabLeader::Equals) + 1;

} // namespace

QList<KVTabStop> KVTabStop::of(const QTextBlockFormat &format)
{
    const QList<QTextOption::Tab> tabs = KVTwips::tabsFromQtPixels(format.tabPositions());
    // Stops set without their fill characters (by older code or a file) have none.
    const QString leaders = format.stringProperty(KVTextProperty::TabLeaders);
    // The digits line up with the stops only when there is exactly one per stop; a string of any
    // other length drops every leader.
    const bool withLeaders = leaders.size() == tabs.size();
    QList<KVTabStop> stops;
    for (int i = 0; i < tabs.size(); ++i) {
        KVTabStop stop{tabs[i].position, tabs[i].type, tabs[i].delimiter, KVTabLeader::None};
        // Each leader is stored as one digit holding its enum value, so '1' is Dots. Digits
        // outside 1..5 and any other character give None.
        const int leader = withLeaders ? leaders[i].unicode() - '0' : 0;
        if (leader > 0 && leader < kLeaderCount)
            stop.leader = KVTabLeader(leader);
        stops.append(stop);
    }
    // The stable sort keeps stops at equal positions in stored order; index i was matched to
    // tabs[i] before sorting.
    std::stable_sort(stops.begin(), stops.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
    return stops;
}

void KVTabStop::set(QTextBlockFormat &format, QList<KVTabStop> stops)
{
    std::stable_sort(stops.begin(), stops.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
    QList<QTextOption::Tab> tabs;
    QString leaders;
    for (const KVTabStop &stop : std::as_const(stops)) {
        tabs.append(QTextOption::Tab(stop.position, stop.type, stop.delimiter));
        // A digit is written for every stop, None included, so the string length always equals the
        // number of stops written.
        leaders.append(QChar(u'0' + int(stop.leader)));
    }
    format.setTabPositions(KVTwips::tabsToQtPixels(tabs));
    format.setProperty(KVTextProperty::TabLeaders, leaders);
}
