#include "model/KVPupilListModel.h"

#include "core/KVPrompt.h"
#include "core/db/KVDbError.h"
#include "core/db/KVTable.h"
#include "core/db/KVTableSchema.h"

namespace {

struct Column
{
    const char *field;
    const char *header;
    int width;
};

constexpr Column kColumns[] = {
    {"M", "M", 29},          {"SNR", "SNR", 65},           {"NameVorname", "Name, Vorname", 143},
    {"Geschlecht", "G", 32}, {"Klasse", "Klasse", 60},     {"Schuljahr", "Schuljahr", 84},
    {"HJ_SF", "TK", 36},     {"EW_SF", "EW", 36},          {"EM_SF", "SE", 47},
    {"AM_SF", "AM", 36},     {"RM_SF", "KM", 45},
};

constexpr int kColumnCount = int(std::size(kColumns));

} // namespace

TKVPupilListModel::TKVPupilListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TKVPupilListModel::setTable(TKVTable *table)
{
    if (table == m_table)
        return;
    beginResetModel();
    if (m_table)
        m_table->disconnect(this);
    m_table = table;
    m_fields.clear();
    if (m_table) {
        for (const Column &column : kColumns)
            m_fields.push_back(m_table->Schema().FieldIndex(QString::fromLatin1(column.field)));
        connect(m_table, &TKVTable::rowsAboutToBeReset, this, &TKVPupilListModel::beginResetModel);
        connect(m_table, &TKVTable::rowsReset, this, &TKVPupilListModel::endResetModel);
        connect(m_table, &TKVTable::rowChanged, this, [this](int row) {
            emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
        });
        connect(m_table, &QObject::destroyed, this, [this] { setTable(nullptr); });
    }
    endResetModel();
}

int TKVPupilListModel::columnWidth(int column)
{
    return kColumns[column].width;
}

int TKVPupilListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->RecordCount();
}

int TKVPupilListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TKVPupilListModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid() || index.row() >= m_table->RecordCount())
        return QVariant();
    const int column = index.column();
    if (role == Qt::TextAlignmentRole)
        return column == NameColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    const QVariant value = m_table->Value(index.row(), m_fields[size_t(column)]);
    if (column == MarkColumn)
        return role == Qt::CheckStateRole ? QVariant(value.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    return role == Qt::DisplayRole ? value : QVariant();
}

bool TKVPupilListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || index.column() != MarkColumn || role != Qt::CheckStateRole)
        return false;
    try {
        m_table->MoveTo(index.row());
        if (!m_table->Edit())
            return false;
        m_table->SetFieldValue(QStringLiteral("M"), value.toInt() == Qt::Checked);
        if (!m_table->Post())
            return false;
    } catch (const TKVDbError &) {
        m_table->Cancel();
        KVPrompt().message(QStringLiteral("Problem: Datensatz konnte nicht markiert werden."));
        emit markFailed();
        return false;
    }
    return true;
}

QVariant TKVPupilListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(kColumns[section].header);
    if (role == Qt::TextAlignmentRole)
        return section == NameColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags TKVPupilListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == MarkColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}
