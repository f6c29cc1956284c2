#include "textmodules/KVTBListModel.h"

#include "textmodules/KVTextbau.h"

#include <algorithm>

bool PassesFilter(const TKVTextbaustein &module, const QString &area, int level)
{
    return (area.isEmpty() || module.Area == area) && (level == 0 || module.Level == level);
}

bool AnyModulePasses(const TKVTextbausteine &collection, const QString &area, int level)
{
    for (int i = 0; i < collection.Count(); ++i)
        if (PassesFilter(collection.Module(i), area, level))
            return true;
    return false;
}

QString AreaCellText(const TKVTextbaustein &module)
{
    return module.Level == 0 ? module.Area : module.Area + QLatin1Char('.') + QString::number(module.Level);
}

TKVTBListModel::TKVTBListModel(TKVTextbausteine &collection, Kind kind, QObject *parent)
    : QAbstractTableModel(parent)
    , m_collection(collection)
    , m_kind(kind)
{
}

void TKVTBListModel::Refill()
{
    beginResetModel();
    m_rows.clear();
    std::set<const TKVTextbaustein *> present;
    for (int i = 0; i < m_collection.Count(); ++i) {
        TKVTextbaustein &module = m_collection.Module(i);
        present.insert(&module);
        if (PassesFilter(module, m_collection.CurrentArea, m_collection.CurrentLevel))
            m_rows.push_back(&module);
    }
    std::erase_if(m_flagged, [&present](const TKVTextbaustein *module) { return !present.count(module); });
    endResetModel();
}

void TKVTBListModel::Release()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

TKVTextbaustein *TKVTBListModel::ModuleAt(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[row] : nullptr;
}

int TKVTBListModel::RowOf(const TKVTextbaustein *module) const
{
    const auto found = std::find(m_rows.begin(), m_rows.end(), module);
    return found == m_rows.end() ? -1 : int(found - m_rows.begin());
}

void TKVTBListModel::ModuleChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TKVTBListModel::SetFlagged(const TKVTextbaustein *module, bool flagged)
{
    if (flagged)
        m_flagged.insert(module);
    else
        m_flagged.erase(module);
    const int row = RowOf(module);
    if (row >= 0)
        ModuleChanged(row);
}

void TKVTBListModel::ClearFlags()
{
    m_flagged.clear();
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

std::vector<TKVTextbaustein *> TKVTBListModel::FlaggedModules() const
{
    std::vector<TKVTextbaustein *> modules;
    for (int i = 0; i < m_collection.Count(); ++i)
        if (IsFlagged(&m_collection.Module(i)))
            modules.push_back(&m_collection.Module(i));
    return modules;
}

int TKVTBListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TKVTBListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_kind == Kind::Picker ? 4 : 3;
}

TKVTBListModel::Column TKVTBListModel::columnAt(int section) const
{
    return Column(m_kind == Kind::Picker ? section : section + 1);
}

QVariant TKVTBListModel::data(const QModelIndex &index, int role) const
{
    const TKVTextbaustein *module = ModuleAt(index.row());
    if (!module)
        return {};
    const Column column = columnAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Column::Check: return {};
        case Column::Code: return module->Code;
        case Column::Text: return QString(module->Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        case Column::Area: return AreaCellText(*module);
        }
        break;
    case Qt::ToolTipRole:
        if (column == Column::Text)
            return data(index, Qt::DisplayRole);
        break;
    case Qt::CheckStateRole:
        if (column == Column::Check)
            return IsFlagged(module) ? Qt::Checked : Qt::Unchecked;
        break;
    case Qt::TextAlignmentRole:
        if (m_kind == Kind::Picker && (column == Column::Check || column == Column::Area))
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case MarkRole:
        if (m_kind == Kind::Editor && column == Column::Text)
            return IsFlagged(module);
        break;
    default:
        break;
    }
    return {};
}

QVariant TKVTBListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (columnAt(section)) {
    case Column::Check: return QStringLiteral("M");
    case Column::Code: return QStringLiteral("Kürzel");
    case Column::Text: return QStringLiteral("Text");
    case Column::Area: return QStringLiteral("Bereich");
    }
    return {};
}

Qt::ItemFlags TKVTBListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && columnAt(index.column()) == Column::Check)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool TKVTBListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const TKVTextbaustein *module = ModuleAt(index.row());
    if (!module || role != Qt::CheckStateRole || columnAt(index.column()) != Column::Check)
        return false;
    SetFlagged(module, value.toInt() == Qt::Checked);
    return true;
}
