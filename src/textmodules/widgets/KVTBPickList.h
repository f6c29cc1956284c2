#pragma once
// The list of both pickers: area and level filter over the modules with their
// check column "M". A double click or Enter on a row checks it and completes
// the choice; a digit key anywhere in the picker sets the level filter.

#include "textmodules/widgets/KVTBFilterBar.h"

#include <QWidget>

class QTableView;
class TKVTBListModel;
class TKVTextbausteine;

class TKVTBPickList : public QWidget
{
    Q_OBJECT
public:
    TKVTBPickList(TKVTextbausteine &collection, TKVTBFilterBar::LevelControl levelControl, QWidget *parent = nullptr);

    // Filter and list anew from the collection.
    void Refill();
    // Lists nothing and forgets the checks, for a picker that is out of sight
    // while the collection may change.
    void Release();
    bool HasRows() const;
    // The codes of the checked modules in list order, joined by "+".
    QString CheckedCodes() const;
    void ClearChecks();

signals:
    void choiceCompleted();
    void rowsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void completeWithRow(int row);

    TKVTBFilterBar *m_filter = nullptr;
    TKVTBListModel *m_model = nullptr;
    QTableView *tbBausteine = nullptr;
};

// Both pickers share one place for the run: before either has been closed,
// centred over the window they belong to; always wholly on that window's
// screen, title bar included.
void PlacePicker(QWidget &picker);
void RememberPickerPlace(const QWidget &picker);
