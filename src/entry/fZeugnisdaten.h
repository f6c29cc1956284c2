#pragma once
// The grades window "Zeugnisnoten 3/4": grades, days of absence and behaviour
// marks of the current pupil for the four half-years of grades 3 and 4. It
// works on the current record of the student table and can step to the
// previous and next pupil itself.

#include "entry/KVGradeTables.h"

#include <QDialog>
#include <QPoint>

#include <optional>

class QLabel;
class QPushButton;
class QTableView;
class TdmData;
class TKVStringGrid;

class TfrmZeugnisdaten : public QDialog
{
    Q_OBJECT
public:
    // Shows the grades of the current pupil of dmData().tbDaten() modally.
    // False without a current pupil, otherwise whether grades were saved.
    // With a place, the window opens where it is (when set) and leaves its
    // position there when it closes.
    static bool Execute(QWidget *parent = nullptr, std::optional<QPoint> *place = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Esc, F8, "Schließen" and the close box: saves with question, then
    // closes, unless the user chose to stay or saving failed.
    void reject() override;

private:
    TfrmZeugnisdaten(TdmData &data, QWidget *parent);
    QTableView *createGrid(const char *name, TKVStringGrid &model);
    QPushButton *createHelpButton(const char *name, const QString &instruction, const QString &content);

    void loadTables();
    // False when the user chose "Abbrechen" at the question or storing
    // failed: the typed values then stay in the tables, and the window stays
    // on its pupil.
    bool saveData(bool ask);
    // Values that are no grades (or codes) are stored only when the user
    // says so, after one question that lists them all.
    bool confirmInvalidEntries();
    void saveAndReload();
    void moveToPupil(bool next);
    void setModified(bool modified);

    TdmData &m_data;
    TKVGradeTables m_tables;
    bool m_modified = false;
    bool m_saved = false;

    QLabel *lbName = nullptr;
    QPushButton *btVorheriger = nullptr;
    QPushButton *btNaechster = nullptr;
    QTableView *tbZensuren = nullptr;
    QTableView *tbFehltage = nullptr;
    QTableView *tbVerhalten = nullptr;
    QLabel *lbDurchschnitt = nullptr;
    QLabel *lbDurchschnittD1 = nullptr;
    QPushButton *btSpeichern = nullptr;
    QPushButton *btSchliessen = nullptr;
};
