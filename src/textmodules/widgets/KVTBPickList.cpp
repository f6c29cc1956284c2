/*
 * Places the two pickers and builds the list they share: a filter bar drives a list model shown in
 * a single-selection table. Each filter change refills the model, each model reset is passed on as
 * rowsChanged, and a double click or Enter on a row flags its module and emits choiceCompleted.
 * The window place lives in one file-wide value that RememberPickerPlace writes and PlacePicker
 * reads, so a picker shown later opens where the last one was closed.
 */
#include "textmodules/widgets/KVTBPickList.h"

#include "textmodules/KVTBListModel.h"
#include "textmodules/KVTextbau.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

// Where a picker was last closed: its frame's corner and its size.
std::optional<QRect> s_pickerPlace;

} // namespace

// Without a remembered place, the picker keeps its own size and is centred over its owner's frame
// or, with no owner, over the screen. The size is then capped to the available area less 100
// pixels of height, and the corner is clamped so that 40 pixels stay free below. For example, with
// 1040 pixels of available height, a 600-pixel picker remembered at top 500 is moved up to 1039 −
// 600 − 40 = 399.
void PlacePicker(QWidget &picker)
{
    const QWidget *owner = picker.parentWidget() ? picker.parentWidget()->window() : nullptr;
    const QScreen *screen = owner && owner->screen() ? owner->screen() : picker.screen();
    const QRect available = screen->availableGeometry();
    QRect place = s_pickerPlace.value_or(QRect(QPoint(), picker.size()));
    if (!s_pickerPlace)
        place.moveCenter(owner ? owner->frameGeometry().center() : available.center());
    // Title bar included, the whole window stays on the screen.
    place.setSize(place.size().boundedTo(available.size() - QSize(0, 100)));
    place.moveLeft(std::clamp(place.left(), available.left(), available.right() - place.width()));
    place.moveTop(std::clamp(place.top(), available.top(), available.bottom() - place.height() - 40));
    picker.resize(place.size());
    picker.move(place.topLeft()); // a window's position is that of its frame
}

// Only the last closed picker counts. Its frame position and client size are stored, which matches
// what PlacePicker later passes to move and resize.
void RememberPickerPlace(const QWidget &picker)
{
    s_pickerPlace = QRect(picker.pos(), picker.size());
}

TKVTBPickList::TKVTBPickList(TKVTextbausteine &collection, TKVTBFilterBar::LevelControl levelControl, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_filter = new TKVTBFilterBar(collection, levelControl, this);
    m_model = new TKVTBListModel(collection, TKVTBListModel::Kind::Picker, this);
    tbBausteine = new QTableView(this);
    tbBausteine->setObjectName(QStringLiteral("tbBausteine"));
    tbBausteine->setModel(m_model);
    tbBausteine->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbBausteine->setSelectionMode(QAbstractItemView::SingleSelection);
    tbBausteine->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbBausteine->setWordWrap(true);
    tbBausteine->verticalHeader()->hide();
    // The row height is two text lines plus 6 pixels, so wrapped text shows on two lines.
    tbBausteine->verticalHeader()->setDefaultSectionSize(2 * tbBausteine->fontMetrics().height() + 6);
    QHeaderView *header = tbBausteine->horizontalHeader();
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->resizeSection(0, 28);
    header->resizeSection(1, 70);
    header->resizeSection(3, 60);
    // Enter on the table is taken in eventFilter before the table handles it.
    tbBausteine->installEventFilter(this);
    layout->addWidget(m_filter);
    layout->addWidget(tbBausteine, 1);

    connect(m_filter, &TKVTBFilterBar::filterChanged, m_model, &TKVTBListModel::Refill);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TKVTBPickList::rowsChanged);
    connect(tbBausteine, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { completeWithRow(index.row()); });

    // Keypad digits carry the keypad modifier and would not match the plain key. Each digit
    // therefore gets two shortcuts, and both set that level.
    for (int digit = 0; digit <= 9; ++digit)
        for (const QKeyCombination key : {QKeyCombination(Qt::Key(Qt::Key_0 + digit)),
                                          QKeyCombination(Qt::KeypadModifier, Qt::Key(Qt::Key_0 + digit))})
            connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this,
                    [this, digit] { m_filter->SetLevel(digit); });
}

// The filter bar reloads first, so the model refills with the bar's current choices.
void TKVTBPickList::Refill()
{
    m_filter->Reload();
    m_model->Refill();
}

void TKVTBPickList::Release()
{
    m_model->Release();
    m_model->ClearFlags();
}

bool TKVTBPickList::HasRows() const
{
    return m_model->rowCount() > 0;
}

QString TKVTBPickList::CheckedCodes() const
{
    QStringList codes;
    for (const TKVTextbaustein *module : m_model->FlaggedModules())
        codes.append(module->Code);
    // With nothing flagged the result is an empty string; two flagged modules give their two codes
    // with one "+" between them.
    return codes.join(QLatin1Char('+'));
}

void TKVTBPickList::ClearChecks()
{
    m_model->ClearFlags();
}

// A row for which the model gives no module leaves flags and signals untouched.
void TKVTBPickList::completeWithRow(int row)
{
    const TKVTextbaustein *module = m_model->ModuleAt(row);
    if (!module)
        return;
    m_model->SetFlagged(module, true);
    emit choiceCompleted();
}

bool TKVTBPickList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tbBausteine && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            completeWithRow(tbBausteine->currentIndex().row());
            // The key is consumed here, so the table never receives this Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
