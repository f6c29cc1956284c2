#include "forms/fDBPrint.h"

#include "core/KVProg.h"
#include "core/widgets/KVProgramIcon.h"
#include "forms/KVPrintouts.h"
#include "forms/fSTextReport.h"
#include "textmodules/KVTextbau.h"
#include "textmodules/fTBPreviewFR.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kAssessmentList = QStringLiteral("Gutachtenliste");
const QString kModuleList = QStringLiteral("Textbausteinliste");

// The printouts this window starts itself; the others come from their areas (KVPrintouts).
bool startsHere(const QString &name)
{
    return name == kAssessmentList || name == kModuleList;
}

enum : int { PathRole = Qt::UserRole + 1 };

} // namespace

TDBPrintFRM::TDBPrintFRM(const QString &formsFolder, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DBPrintFRM"));
    setWindowTitle(QStringLiteral("Drucken"));
    setWindowIcon(ProgramIcon());
    resize(420, 520);

    tvAuswahl = new QTreeWidget(this);
    tvAuswahl->setObjectName(QStringLiteral("tvAuswahl"));
    tvAuswahl->setHeaderHidden(true);
    tvAuswahl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvAuswahl->setExpandsOnDoubleClick(false);
    btDrucken = new QPushButton(QStringLiteral("&Drucken"), this);
    btDrucken->setObjectName(QStringLiteral("btDrucken"));
    btDrucken->setEnabled(false);
    btDrucken->setDefault(true);
    auto *btSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    btSchliessen->setObjectName(QStringLiteral("btSchliessen"));
    btSchliessen->setAutoDefault(false);

    addFormFiles(formsFolder);
    addGroup(QStringLiteral("Listen"), {QStringLiteral("Terminliste Elterngespräche"), kAssessmentList,
                                        QStringLiteral("Laufbahnempfehlungen nach Klassen"),
                                        QStringLiteral("Laufbahnempfehlungen nach Schulformen"),
                                        QStringLiteral("Schüler ohne Schulanmeldung")});
    addGroup(QStringLiteral("Statistik"),
             {QStringLiteral("Erhebungsbogen nach Anlage 5"), QStringLiteral("Schülerzahlen nach Schulformen"),
              QStringLiteral("Übergangsdiagramme")});
    addGroup(QStringLiteral("Zusatz"), {QStringLiteral("Schülerbogen für Konferenz"),
                                        QStringLiteral("Zensurenliste GS (Leerformular)"),
                                        QStringLiteral("Schülerbeobachtungsbogen"),
                                        QStringLiteral("allgemeine Organisationsliste"), kModuleList});
    tvAuswahl->expandAll();
    QTreeWidgetItem *forms = tvAuswahl->topLevelItem(0);
    if (forms->childCount() > 0)
        tvAuswahl->setCurrentItem(forms->child(0));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tvAuswahl, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btDrucken);
    buttons->addWidget(btSchliessen);
    layout->addLayout(buttons);

    connect(tvAuswahl, &QTreeWidget::itemSelectionChanged, this, &TDBPrintFRM::selectionChanged);
    connect(tvAuswahl, &QTreeWidget::itemDoubleClicked, this, &TDBPrintFRM::doubleClicked);
    connect(btDrucken, &QPushButton::clicked, this, &QDialog::accept);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    selectionChanged();
}

void TDBPrintFRM::addFormFiles(const QString &formsFolder)
{
    auto *group = new QTreeWidgetItem(tvAuswahl, {QStringLiteral("Formulare")});
    group->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    const QIcon formIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    const QIcon templateIcon = style()->standardIcon(QStyle::SP_FileIcon);
    const QDir folder(formsFolder);
    const QFileInfoList files = formsFolder.isEmpty()
        ? QFileInfoList()
        : folder.entryInfoList({QStringLiteral("*.SFM"), QStringLiteral("*.stv")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        // The whole path is kept: a name with dots of its own still finds its file.
        auto *item = new QTreeWidgetItem(group, {file.completeBaseName()});
        item->setData(0, PathRole, file.absoluteFilePath());
        item->setIcon(0, file.suffix().compare(QLatin1String("stv"), Qt::CaseInsensitive) == 0 ? templateIcon : formIcon);
    }
}

void TDBPrintFRM::addGroup(const QString &name, const QStringList &entries)
{
    auto *group = new QTreeWidgetItem(tvAuswahl, {name});
    for (const QString &entry : entries) {
        auto *item = new QTreeWidgetItem(group, {entry});
        // Lists of other areas show disabled until that area offers them.
        if (!startsHere(entry) && !HasPrintout(entry))
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
}

void TDBPrintFRM::selectionChanged()
{
    const QList<QTreeWidgetItem *> selected = tvAuswahl->selectedItems();
    QTreeWidgetItem *item = selected.isEmpty() ? nullptr : selected.first();
    m_choice = {};
    if (item && item->parent()) {
        const QString path = item->data(0, PathRole).toString();
        m_choice.selection = path.isEmpty() ? item->text(0) : path;
    } else if (item) {
        tvAuswahl->clearSelection();
    }
    btDrucken->setEnabled(!m_choice.selection.isEmpty());
}

void TDBPrintFRM::doubleClicked(QTreeWidgetItem *item)
{
    if (!item || !item->parent() || !(item->flags() & Qt::ItemIsEnabled))
        return;
    m_choice.previewWanted = true;
    accept();
}

std::optional<TKVPrintoutChoice> ChoosePrintout(QWidget *parent)
{
    TDBPrintFRM chooser(KVProg().FormsFolder(), parent);
    if (chooser.exec() != QDialog::Accepted || chooser.Choice().selection.isEmpty())
        return std::nullopt;
    return chooser.Choice();
}

void StartPrintout(const TKVPrintoutChoice &choice, QWidget *parent)
{
    QApplication::processEvents();
    const QString &selection = choice.selection;
    if (selection == kAssessmentList) {
        ShowFormReport(QString(), true, kAssessmentList, parent);
    } else if (selection == kModuleList) {
        TKVTextbausteine &modules = KVTextbausteine();
        modules.CurrentArea.clear();
        modules.CurrentLevel = 0;
        ShowModuleList(modules, parent);
    } else if (QFileInfo(selection).suffix().compare(QLatin1String("stv"), Qt::CaseInsensitive) == 0) {
        ShowFormReport(selection, false, QString(), parent);
    } else if (QFileInfo(selection).suffix().compare(QLatin1String("sfm"), Qt::CaseInsensitive) != 0) {
        RunPrintout(selection, choice.previewWanted);
    }
}
