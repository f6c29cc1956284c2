#pragma once
// The recommendation window "Deredozidivozidivevirev": the stages of the
// recommendation of the current pupil (trend conference, parents' meeting and
// wish, the school's recommendation, the transition and the later report of
// the secondary school) and the justification, written from text modules.
//
// The result fields work directly on the current record of the student table.
// The justification is held in the editor and written back by saving; the
// editor always belongs to the pupil it was loaded for, and its text is
// never stored into any other record.

#include "textmodules/KVTBInsertTarget.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <memory>
#include <optional>

class KVRichTextEditor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TdmData;
class TfrmTBSelectWPT;
class QTimer;
class TKVJustificationCheck;
class TKVPhotoView;
class TKVRecordControls;

class TfrmEmpfehlung : public QDialog, public TKVTBInsertTarget
{
    Q_OBJECT
public:
    // Shows the current pupil of dmData().tbDaten() modally; the editor's zoom
    // is kept in TextZoom afterwards. Nothing happens while no school is open.
    static void Execute(QWidget *parent = nullptr);

    // The picker window inserts here.
    void InsertModuleText(const QString &text) override;
    void FocusEditor() override;

    // "Schließen", Esc and the close box: saves with question, then closes,
    // unless the user chose to stay or saving failed.
    void reject() override;

private:
    TfrmEmpfehlung(TdmData &data, QWidget *parent);
    ~TfrmEmpfehlung() override;
    QLayout *createTopBar();
    QWidget *createResultPanel();
    QLayout *createBottomBar();
    QComboBox *createCodeList(const char *name, const QString &field, const QStringList &codes, const QString &hint);
    QComboBox *createSchoolBox(const char *name, const QString &field);
    QLineEdit *createEdit(const char *name, const QString &field, const QString &hint = {});
    void createShortcuts();
    void applyReadOnly();
    void useSpellChecking();

    // Refills the current pupil and loads the justification of the record
    // the table stands on.
    void loadPupil();
    // Shows in the bar above the editor what looks copied from a classmate.
    void checkJustification();
    bool isDirty() const;
    // False when the user chose "Abbrechen" at the question or writing failed
    // (or a typed date is none): the window then stays on its pupil with
    // everything typed.
    bool saveData(bool ask);
    void movePupil(bool next);
    void updateNavigation();
    void followTable();

    void insertStandardWording(const QString &code);
    void editStandardWording(const QString &code);
    void insertCodes();
    void insertFirstName();
    void showPicker();
    void hidePicker();
    void insertIntoEditor(const QString &text);
    void deleteJustification();
    void showPreview();
    void showGrades();
    void enterConferenceDates();

    TdmData &m_data;
    TKVRecordControls *m_controls = nullptr;
    TfrmTBSelectWPT *m_picker = nullptr;
    QString m_loadedId;                 // the pupil whose justification the editor holds
    std::optional<QPoint> m_gradesPosition; // where the grades window was last closed
    std::unique_ptr<TKVJustificationCheck> m_check; // with the first names of m_checkYear
    QString m_checkYear;
    QTimer *m_checkTimer = nullptr;

    QToolButton *btVorheriger = nullptr;
    QToolButton *btNaechster = nullptr;
    QLabel *lbName = nullptr;
    QComboBox *cbSchuljahr = nullptr;
    QWidget *pnErgebnisse = nullptr;
    TKVPhotoView *imgBild = nullptr;
    QPushButton *btHJ_Datum = nullptr;
    QPushButton *btEM_Datum = nullptr;
    QLabel *lbHinweise = nullptr;
    KVRichTextEditor *reBeurteilung = nullptr;
    QPushButton *btHS = nullptr;
    QPushButton *btRS = nullptr;
    QPushButton *btGY = nullptr;
    QPushButton *btTBListe = nullptr;
    QPushButton *btZeugnis = nullptr;
    QPushButton *btVorschau = nullptr;
    QPushButton *btLoeschen = nullptr;
    QPushButton *btOptionen = nullptr;
    QPushButton *btSpeichern = nullptr;
    QPushButton *btSchliessen = nullptr;
};
