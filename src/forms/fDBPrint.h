#pragma once
// The print chooser "Drucken": the form templates of the forms folder, the
// lists, the statistics and the extras. ChoosePrintout asks, StartPrintout
// starts what was chosen.

#include <QDialog>
#include <QString>

#include <optional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

struct TKVPrintoutChoice
{
    // An entry's name, or the full path of a form file.
    QString selection;
    // The entry was double-clicked: show a preview rather than print straight away.
    bool previewWanted = false;
};

class TDBPrintFRM : public QDialog
{
    Q_OBJECT
public:
    TDBPrintFRM(const QString &formsFolder, QWidget *parent = nullptr);

    TKVPrintoutChoice Choice() const { return m_choice; }

private:
    void addFormFiles(const QString &formsFolder);
    void addGroup(const QString &name, const QStringList &entries);
    void selectionChanged();
    void doubleClicked(QTreeWidgetItem *item);

    QTreeWidget *tvAuswahl = nullptr;
    QPushButton *btDrucken = nullptr;
    TKVPrintoutChoice m_choice;
};

// Shows the chooser on the program's forms folder; nothing when it is closed without a choice.
std::optional<TKVPrintoutChoice> ChoosePrintout(QWidget *parent = nullptr);
// Starts the chosen form preview, list or statistics.
void StartPrintout(const TKVPrintoutChoice &choice, QWidget *parent = nullptr);
