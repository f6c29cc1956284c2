#pragma once
// A rectangle of texts for a grid whose first row and first column are fixed
// headings. Rows can be drawn bold or with a bar below them, and computed rows
// (averages, totals) cannot be typed into. One cell text, such as "0,0", is
// shown as an empty cell while it stays what it is.

#include <QAbstractTableModel>
#include <QFlags>
#include <QList>
#include <QStringList>

#include <functional>

class TKVStringGrid : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum RowStyle { Plain = 0x0, Bold = 0x1, BarBelow = 0x2, Computed = 0x4 };
    Q_DECLARE_FLAGS(RowStyles, RowStyle)

    // What the delegate draws by, besides the display text.
    enum Role { BoldRole = Qt::UserRole + 1, BarBelowRole, InvalidRole };

    struct Row
    {
        QStringList cells;
        RowStyles style = Plain;
    };

    // headings: the heading row, one text per column.
    TKVStringGrid(const QStringList &headings, const QString &blankText, QObject *parent = nullptr);

    // Whether a non-empty value fits the row named rowName.
    using CellCheck = std::function<bool(const QString &rowName, const QString &value)>;
    void SetCellCheck(CellCheck check) { m_check = std::move(check); }
    // A value that can be typed and does not fit its row.
    bool IsInvalid(int row, int column) const;

    // Replaces every row below the heading row.
    void SetRows(const QList<Row> &rows);
    QString Cell(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A cell's text was changed through the grid.
    void cellEdited(int row, int column);

private:
    bool isEditable(const QModelIndex &index) const;

    QList<Row> m_rows;
    QString m_blankText;
    CellCheck m_check;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TKVStringGrid::RowStyles)
