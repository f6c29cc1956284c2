#pragma once
// A paragraph's tab stop with its fill character. Qt keeps the stops in the
// block format (in its pixels) and knows no fill characters: the program keeps
// them beside the stops, one per stop, and paints them itself (KVTabLeaders).

#include <QList>
#include <QTextBlockFormat>
#include <QTextOption>

// What fills the room a tab leaves before the text after it.
enum class KVTabLeader { None, Dots, Hyphens, Underline, ThickLine, Equals };

struct KVTabStop
{
    qreal position = 0; // twips from the text's left edge
    QTextOption::TabType type = QTextOption::LeftTab;
    QChar delimiter; // decimal stops only
    KVTabLeader leader = KVTabLeader::None;

    bool operator==(const KVTabStop &) const = default;

    // The stops of a paragraph, sorted by position.
    static QList<KVTabStop> of(const QTextBlockFormat &format);
    // Gives a format exactly these stops (an empty list clears them), for
    // setting or merging into paragraphs.
    static void set(QTextBlockFormat &format, QList<KVTabStop> stops);
};
