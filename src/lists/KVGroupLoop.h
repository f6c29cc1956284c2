#pragma once
// The page-and-group loop of the class lists: rows go into the slots of a page
// frame; a full page or a new value of the group column (the class, say)
// starts a new page with its frame. A page is only started for a row that goes
// on it, so no list ends on an empty page; an empty query gives one frame
// with an empty group.

#include <QString>

#include <functional>

class TKVPageCanvas;
class TKVStatement;

struct TKVGroupLoop
{
    int groupColumn = 0;
    int rowsPerPage = 1;
    // Draws the frame of a page of the group.
    std::function<void(const QString &group)> frame;
    // Draws the current row into slot 1 … rowsPerPage; number counts the
    // rows of the group from 1 over all of its pages.
    std::function<void(int slot, int number, const TKVStatement &row)> row;

    void Run(TKVPageCanvas &canvas, TKVStatement &query) const;
};
