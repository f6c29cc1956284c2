#pragma once
// The picker window: stays open beside the recommendation window and inserts
// the chosen modules, expanded for the pupil, straight into its editor.

#include <QDialog>

class QPushButton;
class QToolButton;
class TKVTBInsertTarget;
class TKVTBPickList;
class TKVTextbausteine;

class TfrmTBSelectWPT : public QDialog
{
    Q_OBJECT
public:
    // Loads and sorts the collection first; owner is the window it belongs to.
    TfrmTBSelectWPT(TKVTextbausteine &collection, QWidget *owner);

    void SetTarget(TKVTBInsertTarget *target) { m_target = target; }
    // Filter and list anew, after the owner changed the collection's filter.
    void Refill();

protected:
    // The collection may change while the window is out of sight (the owner
    // hides it for printing and the like): the list is built on every showing.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void complete();
    void showHelp();

    TKVTextbausteine &m_collection;
    TKVTBInsertTarget *m_target = nullptr;
    TKVTBPickList *m_list = nullptr;
    QToolButton *btPin = nullptr;
    QPushButton *btUebernehmen = nullptr;
};
