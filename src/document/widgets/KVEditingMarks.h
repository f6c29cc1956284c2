#pragma once
// What the editor shows over a text while editing and never prints: choice
// texts in teal with a double underline (red and underlined while the mouse is
// over one), the formatting marks (paragraph ends, line breaks, blanks, tabs)
// and the grid lines of tables.

class QPainter;
class QRectF;
class QTextDocument;

struct KVEditingMarks
{
    bool formattingMarks = false;
    bool gridLines = false;
    int hoveredChoice = -1; // the begin marker of the choice text under the mouse
    // The user's selection, which is shown as Qt shows it.
    int selectionStart = -1;
    int selectionEnd = -1;

    // In the text's layout units from its top-left corner; only what reaches into clip.
    void paint(QPainter &painter, const QTextDocument &text, const QRectF &clip) const;
};
