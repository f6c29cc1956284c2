/*
 * Keeps the grid as a list of rows whose first entry is the heading row; that row's length fixes
 * the column count, and every row set later is padded or cut to it. Row 0, column 0 and any
 * Computed row cannot be edited. Edits go through setData, which emits cellEdited only on a real
 * change; an optional check marks editable non-empty cells that do not fit the row named in column
 * 0.
 */
#include "entry/KVStringGrid.h"

TKVStringGrid::TKVStringGrid(const QStringList &headings, const QString &blankText, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows{Row{headings, Plain}}
    , m_blankText(blankText)
{
}

void TKVStringGrid::SetRows(const QList<Row> &rows)
{
    beginResetModel();
    // Keeps the heading row only, so column 0 headings of old rows do not survive.
    m_rows.resize(1);
    for (Row row : rows) {
        // Needed because setData indexes cells[] directly: a short row would be read past its end.
        row.cells.resize(columnCount());
        m_rows.append(row);
    }
    endResetModel();
}

QString TKVStringGrid::Cell(int row, int column) const
{
    // A row or column out of range gives an empty text instead of failing.
    return row >= 0 && row < rowCount() ? m_rows[row].cells.value(column) : QString();
}

bool TKVStringGrid::IsInvalid(int row, int column) const
{
    const QString value = Cell(row, column).trimmed();
    // Blank text never counts as invalid; the check gets the row's heading from column 0 as its
    // row name.
    return m_check && !value.isEmpty() && isEditable(index(row, column)) && !m_check(Cell(row, 0), value);
}

int TKVStringGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TKVStringGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.first().cells.size());
}

QVariant TKVStringGrid::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Row &row = m_rows[index.row()];
    const QString text = row.cells.value(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return text == m_blankText ? QString() : text;
    case Qt::EditRole:
        return text;
    case BoldRole:
        return row.style.testFlag(Bold);
    case BarBelowRole:
        return row.style.testFlag(BarBelow);
    case InvalidRole:
        return IsInvalid(index.row(), index.column());
    default:
        return {};
    }
}

bool TKVStringGrid::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isEditable(index))
        return false;
    QString &cell = m_rows[index.row()].cells[index.column()];
    const QString text = value.toString();
    // An unchanged text still counts as accepted, but sends no signal, so cellEdited means a real
    // change.
    if (cell == text)
        return true;
    cell = text;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    emit cellEdited(index.row(), index.column());
    return true;
}

Qt::ItemFlags TKVStringGrid::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return isEditable(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::ItemIsEnabled;
}

bool TKVStringGrid::isEditable(const QModelIndex &index) const
{
    return index.isValid() && index.row() > 0 && index.column() > 0
        && !m_rows[index.row()].style.testFlag(Computed);
}
