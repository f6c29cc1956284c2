#pragma once
// The form chooser " Formular auswählen": the templates of a folder as a tree
// (files first, then folders, opened on demand) with a preview of the chosen
// one. A folder's "Leeres Blatt" stands for a new, blank document.

#include <QDialog>

#include <memory>
#include <optional>

class KVDocument;
class KVPageView;
class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

struct TKVTemplateChoice
{
    QString path;          // the template's full path, or "Neu" for a blank sheet
    bool ownHeader = false; // " Eigenen Briefkopf einfügen" was ticked
};

class TfrmWPTextFormularsammlung : public QDialog
{
    Q_OBJECT
public:
    // ownTemplates: the school's folder of its own versions of delivered
    // templates, offered as a folder "Eigene Vorlagen" when it exists.
    TfrmWPTextFormularsammlung(const QString &baseFolder, bool showHeaderCheck,
                               const QString &ownTemplates = {}, QWidget *parent = nullptr);
    ~TfrmWPTextFormularsammlung() override;

    TKVTemplateChoice Choice() const;

private:
    void addTemplates(QTreeWidgetItem *parent, const QString &folder);
    void addFolders(QTreeWidgetItem *parent, const QString &folder, bool topLevel);
    QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const QString &text, int kind, const QString &path);
    void expand(QTreeWidgetItem *item);
    void selectionChanged();
    void showPreview(const QString &file);

    QString m_chosen;
    QTreeWidget *tvFormulare = nullptr;
    KVPageView *m_preview = nullptr;
    std::unique_ptr<KVDocument> m_previewDocument;
    QCheckBox *cbBriefkopf = nullptr;
    QPushButton *btOK = nullptr;
    bool m_previewEnabled = false;
};

// Nothing when cancelled.
std::optional<TKVTemplateChoice> ChooseFormTemplate(const QString &baseFolder, bool showHeaderCheck, const QString &ownTemplates = {},
                                                    QWidget *parent = nullptr);
