#pragma once
// "Briefkopf bearbeiten": the school designs its own letterhead, which the form
// preview puts at the top of the first page of every form while the setting
// "Eigenen Briefkopf verwenden" is on. The letterhead is the body of the
// header file "Formularkopf.stv" in the school's folder.

#include <QDialog>

#include <memory>

class KVDocument;
class KVDocumentEditor;
class QCheckBox;
class QComboBox;
class TKVProg;

class TfrmFormularkopf : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFormularkopf(TKVProg &prog, QWidget *parent = nullptr);
    ~TfrmFormularkopf() override;

    KVDocumentEditor &Editor() const { return *m_editor; }

    void LoadSample(const QString &name);
    // Writes the letterhead into the header file; false (after telling the user) when it cannot.
    bool Uebernehmen();
    void Loeschen();
    void Oeffnen();
    void Speichern();

    void done(int result) override;

private:
    void startDocument();
    void show(std::unique_ptr<KVDocument> document);
    void showFormatMenu(const QPoint &globalPosition);

    TKVProg &m_prog;
    std::unique_ptr<KVDocument> m_document;
    KVDocumentEditor *m_editor = nullptr;
    QCheckBox *cbEigenerKopf = nullptr;
    QComboBox *cbMuster = nullptr;
    QString m_folder; // of the open and save dialogs
};

// Runs the window; true when it was closed with " Schließen", which also
// stores the check box as the setting OwnFormHeader.
bool EditFormHeader(TKVProg &prog, QWidget *parent = nullptr);
