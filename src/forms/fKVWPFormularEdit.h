#pragma once
// The form editor "Formular bearbeiten": the program's word processor for form
// templates. It opens and saves the native formats (.stv, .stt, .szz, .szl,
// .skl), RTF, HTML and plain text by extension, edits body, headers and
// footers on their pages, and inserts the elements that make a document a
// form: data fields, form fields, text fields, check boxes, choice texts and
// document variables.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>

class KVDataFieldResolver;
class KVDocument;
class KVDocumentEditor;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class TfrmWPDatenfeld;
class TfrmWPFormularfeld;

class TfrmKVWPFormularEdit : public QDialog
{
    Q_OBJECT
public:
    // schoolFolder: where changed delivered templates are kept as well (empty:
    // nowhere). The resolver fills data fields as they are inserted; not owned, may be null.
    TfrmKVWPFormularEdit(const QString &formsFolder, const QString &schoolFolder, KVDataFieldResolver *resolver,
                         QWidget *parent = nullptr);
    ~TfrmKVWPFormularEdit() override;

    KVDocument &Document() const { return *m_document; }
    KVDocumentEditor &Editor() const { return *m_editor; }
    QStringList FormFieldNames() const { return m_formFieldNames; }

    void LoadForm(const QString &fileName);
    // False when the user chose to stay ("Abbrechen").
    bool AskSaveChanges();
    void CollectFormFieldNames();
    void RefreshEditor();
    void UpdateEditorStatus();

    void NewForm();
    void OpenForm();
    bool SaveForm();
    bool SaveFormAs();
    // The save button: asks how to save an existing file even when unchanged.
    void SaveButton();
    void InsertFile();
    void PrintForm();
    void ShowDataFieldPicker();
    void ShowFormFieldDialog();
    void EditBackground();
    void InsertPicture();
    void InsertPagePicture();
    void InsertLine();

    void done(int result) override;

private:
    void buildMenus(QMenu *file, QMenu *edit, QMenu *view, QMenu *insert);
    void buildFormatMenus(QMenu *format, QMenu *tables);
    QToolBar *buildTopBar();
    // Writes the document and marks it saved; a delivered template saved into
    // the forms folder is kept in the school's own templates as well.
    bool writeTo(const QString &fileName);
    // "Als neues Formular speichern" proposes a name beside the current file that is still free.
    bool saveAs(bool proposeNewName);
    void replaceDocument(std::unique_ptr<KVDocument> document);
    QString saveQuestion(const QStringList &buttons);
    void showContextMenu(const QPoint &position);

    QString m_formsFolder;
    QString m_schoolFolder;
    QString m_dialogFolder;
    KVDataFieldResolver *m_resolver;
    std::unique_ptr<KVDocument> m_document;
    KVDocumentEditor *m_editor = nullptr;
    QStringList m_formFieldNames;
    QPointer<TfrmWPDatenfeld> m_dataFieldPicker;
    QPointer<TfrmWPFormularfeld> m_formFieldDialog;
    QLabel *m_statusPage = nullptr;
    QLabel *m_statusWords = nullptr;
    QLabel *m_statusField = nullptr;
};

// Opens the editor on a template of the forms folder, modally.
void EditForm(const QString &fileName, const QString &formsFolder, const QString &schoolFolder,
              KVDataFieldResolver *resolver, QWidget *parent = nullptr);
