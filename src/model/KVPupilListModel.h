#pragma once
// The pupil list of the main window as a model over the student table: one
// row per record in the table's order and filter, read on demand, so the
// list stays instant with a hundred thousand pupils. The mark column is a
// check box that writes `M` at once.

#include <QAbstractTableModel>
#include <QPointer>

class TKVTable;

class TKVPupilListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TKVPupilListModel(QObject *parent = nullptr);

    // The table of the open school, or nullptr while none is open.
    void setTable(TKVTable *table);
    TKVTable *table() const { return m_table; }

    static int columnWidth(int column);
    static constexpr int MarkColumn = 0;
    static constexpr int NumberColumn = 1;
    static constexpr int NameColumn = 2;
    static constexpr int SexColumn = 3;
    static constexpr int ClassColumn = 4;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // Marking failed; the message has been shown.
    void markFailed();

private:
    QPointer<TKVTable> m_table;
    std::vector<int> m_fields; // field numbers of the columns in the table's schema
};
