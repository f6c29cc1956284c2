#pragma once
// The area and level selectors above a module list. They show and set the
// collection's current area and level, the filter that the editor, the pickers
// and the printed list share; "<alle>" stands for the empty area.

#include <QWidget>

class QComboBox;
class QLabel;
class QSpinBox;
class TKVTextbausteine;

class TKVTBFilterBar : public QWidget
{
    Q_OBJECT
public:
    // A list of the levels "0" … "9", the same with "<alle>" in place of "0", or a spinner.
    enum class LevelControl { List, ListWithAll, Spinner };

    TKVTBFilterBar(TKVTextbausteine &collection, LevelControl levelControl, QWidget *parent = nullptr);

    // Area items from the collection's area list, selection from its filter.
    void Reload();
    // As if the level had been chosen.
    void SetLevel(int level);
    // The selector's text: an area or "<alle>".
    QString ChosenArea() const;

signals:
    void filterChanged();

private:
    void storeArea(const QString &text);
    void storeLevel(int level);
    void showAreaFilter();

    TKVTextbausteine &m_collection;
    QLabel *lbFachbereich = nullptr;
    QComboBox *cbFachbereich = nullptr;
    QComboBox *cbWertungsstufe = nullptr;
    QSpinBox *seWertungsstufe = nullptr;
};

// The item that stands for all areas or all levels.
QString AllItem();
