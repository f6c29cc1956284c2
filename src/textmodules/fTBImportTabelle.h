#pragma once
// The quick entry: modules typed into, or pasted from a spreadsheet into, a
// table with the columns "Kürzel", "Bereich", "Text" and "Wertung" (in any
// order the user drags them to), then taken over into the collection.

#include <QDialog>

class QTableWidget;
class QTableWidgetItem;
class TKVTextbausteine;

class TfrmTBImportTabelle : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTBImportTabelle(TKVTextbausteine &collection, QWidget *parent = nullptr);

    // Pastes tab-separated rows at the current cell and converts the texts.
    void PasteTable(const QString &table);

private:
    enum class Role { Code, Area, Text, Rating };

    int columnOf(Role role) const;
    QString cellText(int row, Role role) const;
    void setCellText(int row, int column, const QString &text);
    void cellChanged(QTableWidgetItem *item);
    void takeOver();
    void pasteClipboard();
    void fillAreaFromFirstRow();
    void showHelp();

    TKVTextbausteine &m_collection;
    QTableWidget *tbImport = nullptr;
    QString m_lastArea;
};

// Runs the quick entry on the collection.
void QuickEntry(TKVTextbausteine &collection, QWidget *parent = nullptr);
