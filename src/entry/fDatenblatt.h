#pragma once
// The data sheet "Datenblatt": personal data, address, guardians, photo and
// notes of a pupil. It works directly on the current record of the student
// table: browsing moves the shared cursor, and the cursor stays on the last
// pupil shown. The current pupil (KVSchueler) follows the record shown.

#include <QDialog>

#include <functional>

class KVRichTextEditor;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TdmData;
class TKVPhotoView;
class TKVRecordControls;

class TfrmDatenblatt : public QDialog
{
    Q_OBJECT
public:
    // Shows the current pupil of dmData().tbDaten() with the page
    // "Schülerdaten" modally; nothing happens while no school is open.
    static void Execute(QWidget *parent = nullptr);

    // Esc, "Schließen" and the close box: asks whether a changed record is
    // to be saved, then closes, unless saving failed.
    void reject() override;

protected:
    // The window sees every key before its controls do.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TfrmDatenblatt(TdmData &data, QWidget *parent);
    QWidget *createPupilPage();
    QWidget *createNotesPage();
    QLayout *createBottomBar();
    QLineEdit *createEdit(const char *name, const QString &field, const QString &hint = {});
    QComboBox *createCombo(const char *name, const QString &field, const QStringList &items, bool editable,
                           const QString &hint = {});
    QToolButton *createNavigatorButton(const char *name, const QString &glyph, const QString &hint);
    void loadClassItems();

    bool handleKey(const QKeyEvent &key);
    bool isEditing() const;
    bool canModify() const;
    void recordShown();
    void stateChanged();
    void updateCaption();
    void updateNavigator();

    // Table steps; what the user typed goes into the record first.
    bool saveRecord();
    void insertRecord();
    void newPupil();
    void editRecord();
    void cancelRecord();
    void deleteRecord();
    void movePupil(bool next);
    // Saves a pending edit, then edits, changes and saves the record in one step.
    bool changeAndSave(const std::function<void()> &change);

    void searchPupil();
    void takeGuardiansFromName();
    void chooseState();
    void choosePhoto();
    void dropPhoto(const QString &fileName);
    void deletePhoto();
    void mailParents();
    void deleteNotes();
    void printNotes();
    // The recommendation form for this pupil, after the record is saved.
    void previewForm();
    void insertTextModules();

    TdmData &m_data;
    TKVRecordControls *m_controls = nullptr;

    QTabWidget *pcDatenblatt = nullptr;
    QWidget *tsSchuelerdaten = nullptr;
    QWidget *tsNotizen = nullptr;
    QLineEdit *edName = nullptr;
    QLineEdit *edStaat = nullptr;
    QComboBox *cbKlasse = nullptr;
    TKVPhotoView *imgBild = nullptr;
    KVRichTextEditor *reNotizen = nullptr;
    QToolButton *nvPrior = nullptr;
    QToolButton *nvNext = nullptr;
    QToolButton *nvInsert = nullptr;
    QToolButton *nvDelete = nullptr;
    QToolButton *nvPost = nullptr;
    QToolButton *nvCancel = nullptr;
};
