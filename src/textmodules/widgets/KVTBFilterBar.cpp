/*
 * Builds the area and level selectors and keeps them in step with the collection's CurrentArea and
 * CurrentLevel. Reload copies the collection's values into the controls with their signals
 * blocked. A user's choice goes through storeArea or storeLevel, which write the collection and
 * emit filterChanged only when the value really differs. The level control is either a spinner or
 * a combo box, fixed at construction, so later methods check which of the two pointers is set.
 */
#include "textmodules/widgets/KVTBFilterBar.h"

#include "textmodules/KVTextbau.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

QString AllItem()
{
    return QStringLiteral("<alle>");
}

TKVTBFilterBar::TKVTBFilterBar(TKVTextbausteine &collection, LevelControl levelControl, QWidget *parent)
    : QWidget(parent)
    , m_collection(collection)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    lbFachbereich = new QLabel(QStringLiteral("Fachbereich "), this);
    lbFachbereich->setObjectName(QStringLiteral("lbFachbereich"));
    cbFachbereich = new QComboBox(this);
    cbFachbereich->setObjectName(QStringLiteral("cbFachbereich"));
    cbFachbereich->setEditable(true);
    // A typed area is not added to the list; it lives only in CurrentArea until Reload appends it.
    cbFachbereich->setInsertPolicy(QComboBox::NoInsert);
    cbFachbereich->setMinimumContentsLength(10);
    lbFachbereich->setBuddy(cbFachbereich);
    connect(cbFachbereich, &QComboBox::activated, this, [this] { storeArea(cbFachbereich->currentText()); });
    connect(cbFachbereich->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { storeArea(cbFachbereich->currentText()); });

    auto *lbWertungsstufe = new QLabel(QStringLiteral("Wertungsstufe "), this);
    QWidget *level = nullptr;
    if (levelControl == LevelControl::Spinner) {
        seWertungsstufe = new QSpinBox(this);
        seWertungsstufe->setObjectName(QStringLiteral("seWertungsstufe"));
        seWertungsstufe->setRange(0, 9);
        // valueChanged also fires on programmatic setValue, so Reload and SetLevel block the
        // spinner before setting it.
        connect(seWertungsstufe, &QSpinBox::valueChanged, this, &TKVTBFilterBar::storeLevel);
        level = seWertungsstufe;
    } else {
        cbWertungsstufe = new QComboBox(this);
        cbWertungsstufe->setObjectName(QStringLiteral("cbWertungsstufe"));
        // With ListWithAll, index 0 shows "<alle>" but still stores level 0, since storeLevel
        // receives the item's index.
        cbWertungsstufe->addItem(levelControl == LevelControl::ListWithAll ? AllItem() : QStringLiteral("0"));
        for (int i = 1; i <= 9; ++i)
            cbWertungsstufe->addItem(QString::number(i));
        // activated passes the item's index, which equals the level because the items run 0 to 9
        // in order.
        connect(cbWertungsstufe, &QComboBox::activated, this, &TKVTBFilterBar::storeLevel);
        level = cbWertungsstufe;
    }
    lbWertungsstufe->setBuddy(level);

    layout->addWidget(lbFachbereich);
    layout->addWidget(cbFachbereich);
    layout->addSpacing(16);
    layout->addWidget(lbWertungsstufe);
    layout->addWidget(level);
    layout->addStretch();
}

void TKVTBFilterBar::Reload()
{
    // The blocker silences the combo box's own signals while it is cleared and refilled.
    const QSignalBlocker blockArea(cbFachbereich);
    cbFachbereich->clear();
    cbFachbereich->addItem(AllItem());
    cbFachbereich->addItems(m_collection.Areas());
    const QString area = m_collection.CurrentArea;
    // A current area missing from the collection's list is appended so it can still be shown
    // selected; the match is exact and case-sensitive, so "Mathe" and "mathe" differ.
    if (!area.isEmpty() && cbFachbereich->findText(area, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        cbFachbereich->addItem(area);
    // An empty area selects index 0, the "<alle>" item; otherwise the lookup finds the area, which
    // the line above guarantees.
    cbFachbereich->setCurrentIndex(area.isEmpty() ? 0 : cbFachbereich->findText(area, Qt::MatchFixedString | Qt::MatchCaseSensitive));

    if (seWertungsstufe) {
        const QSignalBlocker blockLevel(seWertungsstufe);
        seWertungsstufe->setValue(m_collection.CurrentLevel);
    } else {
        // The clamp keeps the index valid: a CurrentLevel of 12 shows as "9" without changing the
        // collection.
        cbWertungsstufe->setCurrentIndex(std::clamp(m_collection.CurrentLevel, 0, 9));
    }
    showAreaFilter();
}

void TKVTBFilterBar::SetLevel(int level)
{
    if (seWertungsstufe) {
        const QSignalBlocker blockLevel(seWertungsstufe);
        seWertungsstufe->setValue(level);
    } else {
        // setCurrentIndex does not emit activated, the only signal connected here, so no blocker
        // is needed.
        cbWertungsstufe->setCurrentIndex(level);
    }
    // Called directly because neither control passes a programmatic change on; nothing is emitted
    // when the level is already current.
    storeLevel(level);
}

QString TKVTBFilterBar::ChosenArea() const
{
    // May return "<alle>" itself, so callers compare with AllItem() to detect "no area".
    return cbFachbereich->currentText().trimmed();
}

void TKVTBFilterBar::storeArea(const QString &text)
{
    const QString typed = text.trimmed();
    // "<alle>", typed or chosen, becomes the empty area, meaning no area filter.
    const QString area = typed == AllItem() ? QString() : typed;
    // Enter on a listed area also counts as choosing it: one refill is enough.
    if (area == m_collection.CurrentArea)
        return;
    m_collection.CurrentArea = area;
    showAreaFilter();
    emit filterChanged();
}

void TKVTBFilterBar::storeLevel(int level)
{
    if (level == m_collection.CurrentLevel)
        return;
    m_collection.CurrentLevel = level;
    emit filterChanged();
}

void TKVTBFilterBar::showAreaFilter()
{
    // A red label signals that an area narrows the list; the empty style sheet restores the
    // default colour.
    lbFachbereich->setStyleSheet(m_collection.CurrentArea.isEmpty() ? QString() : QStringLiteral("color: red;"));
}
