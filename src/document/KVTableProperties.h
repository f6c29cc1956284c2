#pragma once
// The properties of the table at a cursor as the table-properties dialog shows
// them: lengths in centimetres with two decimals, 0 where nothing is stored,
// no value where the object is missing. Applying writes only what differs
// from what was shown, so a value the user typed again unchanged keeps the
// stored twips as they were.

#include <optional>

class QTextCursor;

struct KVTableProperties
{
    enum VerticalAlignment { Top = 0, Centre = 1, Bottom = 2 };

    std::optional<double> tableWidth;
    std::optional<double> rowHeight;
    bool rowHeightExact = false;
    std::optional<double> cellWidth;
    std::optional<int> verticalAlignment;

    // The table, row and cell at the cursor's position.
    static KVTableProperties read(const QTextCursor &cursor);
    // Cell width and alignment go to the selected cells (the cursor's cell without
    // a selection), the row height to the cursor's row. One undo step; false when
    // nothing differed or the cursor is not in a table.
    static bool apply(const QTextCursor &cursor, const KVTableProperties &shown, const KVTableProperties &wanted);
};
