#pragma once
// The modules of a collection that pass its current area and level filter, as
// the editor lists them (code, text, area) or a picker (with the check column
// "M" in front). A flag per module — the editor's yellow star, a picker's
// check — belongs to the module and survives refills.

#include <QAbstractTableModel>

#include <set>
#include <vector>

class TKVTextbausteine;
struct TKVTextbaustein;

class TKVTBListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum class Kind { Editor, Picker };
    // The editor's mark, on the text cell.
    static constexpr int MarkRole = Qt::UserRole + 1;

    TKVTBListModel(TKVTextbausteine &collection, Kind kind, QObject *parent = nullptr);

    // Lists the modules that pass the filter; flags of modules no longer in
    // the collection are dropped.
    void Refill();
    // Lists nothing until the next Refill: for changes that remove modules
    // while a message box may repaint the list.
    void Release();
    TKVTextbaustein *ModuleAt(int row) const;
    int RowOf(const TKVTextbaustein *module) const;
    // Shows the new values of a listed module in place.
    void ModuleChanged(int row);

    bool IsFlagged(const TKVTextbaustein *module) const { return m_flagged.count(module) > 0; }
    void SetFlagged(const TKVTextbaustein *module, bool flagged);
    void ClearFlags();
    // Flagged modules in collection order.
    std::vector<TKVTextbaustein *> FlaggedModules() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    enum class Column { Check, Code, Text, Area };
    Column columnAt(int section) const;

    TKVTextbausteine &m_collection;
    Kind m_kind;
    std::vector<TKVTextbaustein *> m_rows;
    std::set<const TKVTextbaustein *> m_flagged;
};

// Whether a module passes the filter: an empty area and level 0 pass all.
bool PassesFilter(const TKVTextbaustein &module, const QString &area, int level);
// Whether a list with this filter would show any module of the collection.
bool AnyModulePasses(const TKVTextbausteine &collection, const QString &area, int level);
// The "Bereich" cell: the area, then "." and the level unless it is 0.
QString AreaCellText(const TKVTextbaustein &module);
