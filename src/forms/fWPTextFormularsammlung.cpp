/*
 * Lets the user pick a form template from a folder tree and previews the selected one. The tree is
 * filled lazily: every folder node gets a placeholder child so it shows as expandable, and expand
 * replaces all its children with the folder's subfolders and "*.stv" files read from disk.
 * selectionChanged records the chosen path, or "Neu" for a blank sheet, enables OK and loads the
 * preview. ChooseFormTemplate runs the dialog modally and returns the choice only when it was
 * accepted with a non-empty path.
 */
#include "forms/fWPTextFormularsammlung.h"

#include "core/KVPaths.h"
#include "core/widgets/KVProgramIcon.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/widgets/KVPageView.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data roles above Qt::UserRole holding each node's kind and path; the kind values double as
// indexes into the icon table in addItem, so their order must match it.
enum : int { KindRole = Qt::UserRole + 1, PathRole };
enum : int { TemplateNode, FolderNode, BlankNode };

// kNew is the path reported for a blank sheet.
const QString kBlankSheet = QStringLiteral("Leeres Blatt");
const QString kNew = QStringLiteral("Neu");

} // namespace

TfrmWPTextFormularsammlung::TfrmWPTextFormularsammlung(const QString &baseFolder, bool showHeaderCheck, const QString &ownTemplates,
                                                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWPTextFormularsammlung"));
    setWindowTitle(QStringLiteral(" Formular auswählen"));
    setWindowIcon(ProgramIcon());
    setMinimumHeight(393);
    resize(600, 460);

    tvFormulare = new QTreeWidget(this);
    tvFormulare->setObjectName(QStringLiteral("tvFormulare"));
    tvFormulare->setHeaderHidden(true);
    tvFormulare->setExpandsOnDoubleClick(true);
    // Stays hidden until a template loads.
    m_preview = new KVPageView(this);
    m_preview->setObjectName(QStringLiteral("Vorschau"));
    m_preview->setZoom(KVPageView::Zoom::WholePage);
    m_preview->hide();
    cbBriefkopf = new QCheckBox(QStringLiteral(" Eigenen Briefkopf einfügen"), this);
    cbBriefkopf->setToolTip(QStringLiteral("fügt den unter \"Extras>Briefkopf anpassen...\" eingetragenen Briefkopf\n"
                                           "in das ausgewählte Formular ein"));
    // Choice reports the header flag only while this box is visible.
    cbBriefkopf->setVisible(showHeaderCheck);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setToolTip(QStringLiteral("Dokument anlegen"));
    btOK->setDefault(true);
    // Enabled only once a template or blank sheet is selected.
    btOK->setEnabled(false);
    auto *btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btAbbrechen->setAutoDefault(false);

    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(new QLabel(QStringLiteral("Vorschau:"), this));
    previewColumn->addWidget(m_preview, 1);
    auto *panes = new QHBoxLayout;
    panes->addWidget(tvFormulare, 1);
    panes->addLayout(previewColumn, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cbBriefkopf);
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btAbbrechen);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panes, 1);
    layout->addLayout(buttons);

    // The top level lists the base folder's templates first, then its subfolders, then the
    // own-templates folder.
    addTemplates(nullptr, baseFolder);
    addFolders(nullptr, baseFolder, true);
    // Added as a folder named after the last component of its path.
    if (!ownTemplates.isEmpty() && QFileInfo(ownTemplates).isDir())
        addItem(nullptr, QFileInfo(ownTemplates).fileName(), FolderNode, ownTemplates);
    // Stays false while the tree is built; the current-item selection below is the first one that
    // updates the preview.
    m_previewEnabled = true;

    connect(tvFormulare, &QTreeWidget::itemExpanded, this, &TfrmWPTextFormularsammlung::expand);
    connect(tvFormulare, &QTreeWidget::currentItemChanged, this, &TfrmWPTextFormularsammlung::selectionChanged);
    // A double-click on a folder only expands it, since OK is disabled there.
    connect(tvFormulare, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btOK->isEnabled())
            accept();
    });
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    // Clearing the choice makes Choice report an empty path after cancelling.
    connect(btAbbrechen, &QPushButton::clicked, this, [this] {
        m_chosen.clear();
        reject();
    });
    // Selecting the first item runs selectionChanged, which sets OK and the preview for it.
    if (tvFormulare->topLevelItemCount() > 0)
        tvFormulare->setCurrentItem(tvFormulare->topLevelItem(0));
    tvFormulare->setFocus();
}

TfrmWPTextFormularsammlung::~TfrmWPTextFormularsammlung() = default;

TKVTemplateChoice TfrmWPTextFormularsammlung::Choice() const
{
    // The path is whatever the last selection left: a template path, "Neu", or empty for a folder
    // or after cancelling.
    return {m_chosen, cbBriefkopf->isVisible() && cbBriefkopf->isChecked()};
}

QTreeWidgetItem *TfrmWPTextFormularsammlung::addItem(QTreeWidgetItem *parent, const QString &text, int kind,
                                                     const QString &path)
{
    // Without a parent the item becomes a top-level item of the tree.
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvFormulare);
    item->setText(0, text);
    item->setData(0, KindRole, kind);
    item->setData(0, PathRole, path);
    // Indexed by kind: TemplateNode shows a file icon, FolderNode a folder icon, BlankNode the
    // new-folder icon.
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_DirIcon, QStyle::SP_FileDialogNewFolder};
    item->setIcon(0, style()->standardIcon(icons[kind]));
    // The placeholder lasts only until the folder is expanded, when expand removes all children.
    if (kind == FolderNode)
        addItem(item, kBlankSheet, BlankNode, {}); // makes the folder expandable
    return item;
}

// Templates are "*.stv" files, shown up to the first dot.
void TfrmWPTextFormularsammlung::addTemplates(QTreeWidgetItem *parent, const QString &folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.stv")}, QDir::Files, QDir::Name);
    // For example "Zeugnis.2.stv" is shown as "Zeugnis" while its full path is kept.
    for (const QFileInfo &file : files)
        addItem(parent, file.fileName().section(QLatin1Char('.'), 0, 0), TemplateNode, file.absoluteFilePath());
}

void TfrmWPTextFormularsammlung::addFolders(QTreeWidgetItem *parent, const QString &folder, bool topLevel)
{
    // Subdirectories without "." and "..", sorted by name.
    const QFileInfoList folders = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &sub : folders) {
        // The comparison ignores case; below the top level such a folder is listed like any other.
        if (topLevel && sub.fileName().toUpper() == QLatin1String("ANPASSEN"))
            continue;
        addItem(parent, sub.fileName(), FolderNode, sub.absoluteFilePath());
    }
}

void TfrmWPTextFormularsammlung::expand(QTreeWidgetItem *item)
{
    // Only folder nodes are filled; other items are left as they are.
    if (item->data(0, KindRole).toInt() != FolderNode)
        return;
    // Removing the children can move the current item; switching the flag off keeps that from
    // triggering the preview, and the previous value is restored afterwards.
    const bool enabled = m_previewEnabled;
    m_previewEnabled = false;
    // Takes away the placeholder and anything loaded before, so every expansion reads the folder
    // from disk again.
    qDeleteAll(item->takeChildren());
    const QString folder = item->data(0, PathRole).toString();
    // Inside a folder, subfolders come before templates, the reverse of the top level.
    addFolders(item, folder, false);
    addTemplates(item, folder);
    m_previewEnabled = enabled;
}

void TfrmWPTextFormularsammlung::selectionChanged()
{
    QTreeWidgetItem *item = tvFormulare->currentItem();
    // Ignored while the tree is built or rebuilt, or with no current item.
    if (!m_previewEnabled || !item)
        return;
    const int kind = item->data(0, KindRole).toInt();
    // OK is enabled for templates and blank sheets.
    btOK->setEnabled(kind != FolderNode);
    if (kind == TemplateNode) {
        // The file itself, also where its name has more dots than one.
        m_chosen = item->data(0, PathRole).toString();
        showPreview(m_chosen);
        return;
    }
    // A blank sheet reports "Neu"; a folder reports an empty path, matching its disabled OK.
    m_chosen = kind == BlankNode ? kNew : QString();
    m_preview->hide();
}

void TfrmWPTextFormularsammlung::showPreview(const QString &file)
{
    // Detaches the view before the old document is replaced, so the view does not keep a pointer
    // to a document that has been freed.
    m_preview->setDocument(nullptr);
    auto document = std::make_unique<KVDocument>();
    // Loads into a fresh document; on a missing or unreadable file the old preview is dropped and
    // the view hidden.
    if (!QFileInfo::exists(file) || !KVDocumentIO::loadFile(file, *document)) {
        m_previewDocument.reset();
        m_preview->hide();
        return;
    }
    m_previewDocument = std::move(document);
    m_preview->setDocument(m_previewDocument.get());
    m_preview->setToolTip(QStringLiteral("Vorschau: ") + QFileInfo(file).fileName());
    m_preview->show();
}

std::optional<TKVTemplateChoice> ChooseFormTemplate(const QString &baseFolder, bool showHeaderCheck, const QString &ownTemplates,
                                                    QWidget *parent)
{
    // A local dialog run modally; its choice is read before it is destroyed.
    TfrmWPTextFormularsammlung chooser(baseFolder, showHeaderCheck, ownTemplates, parent);
    if (chooser.exec() != QDialog::Accepted || chooser.Choice().path.isEmpty())
        return std::nullopt;
    return chooser.Choice();
}
