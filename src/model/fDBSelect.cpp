#include "model/fDBSelect.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/db/KVSchoolTable.h"
#include "model/Data.h"
#include "model/fDBNew.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmDBSelect::TfrmDBSelect(TdmData &data, QWidget *parent)
    : QDialog(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("frmDBSelect"));
    setWindowTitle(QStringLiteral("Schuldatenbank auswählen"));
    tvSchulen = new QTreeWidget(this);
    tvSchulen->setObjectName(QStringLiteral("tvSchulen"));
    tvSchulen->setHeaderHidden(true);
    tvSchulen->setColumnCount(2); // the name, and where its pupils live
    tvSchulen->setRootIsDecorated(false);
    tvSchulen->setSortingEnabled(true);
    tvSchulen->sortByColumn(0, Qt::AscendingOrder);
    tvSchulen->setContextMenuPolicy(Qt::CustomContextMenu);

    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    auto *btNeu = new QPushButton(QStringLiteral("Neue Schule"), this);
    btNeu->setObjectName(QStringLiteral("btNeu"));
    auto *btDatenordner = new QPushButton(QStringLiteral("Datenordner"), this);
    btDatenordner->setObjectName(QStringLiteral("btDatenordner"));
    auto *btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {btOK, btNeu, btDatenordner, btAbbrechen})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(tvSchulen, 1);
    layout->addLayout(buttons);
    resize(640, 320);

    auto *menu = new QMenu(this);
    QAction *acSelect = menu->addAction(QStringLiteral("Datenbank auswählen"), this, &QDialog::accept);
    menu->addAction(QStringLiteral("neue Datenbank anlegen..."), this, &TfrmDBSelect::newSchool);
    menu->addAction(QStringLiteral("Datenbank löschen..."), this, &TfrmDBSelect::explainDeletion);
    connect(tvSchulen, &QWidget::customContextMenuRequested, this, [this, menu, acSelect](const QPoint &pos) {
        acSelect->setEnabled(tvSchulen->currentItem());
        menu->popup(tvSchulen->viewport()->mapToGlobal(pos));
    });
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btNeu, &QPushButton::clicked, this, &TfrmDBSelect::newSchool);
    connect(btDatenordner, &QPushButton::clicked, this, &TfrmDBSelect::showDataFolder);
    connect(btAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvSchulen, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(tvSchulen, &QTreeWidget::currentItemChanged, this, &TfrmDBSelect::updateButtons);

    readList();
    if (tvSchulen->topLevelItemCount() == 0) {
        m_data.CreateSampleSchool();
        readList();
    }
    tvSchulen->setFocus();
}

void TfrmDBSelect::readList()
{
    tvSchulen->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    // A server that cannot be reached shows why, and the rest of the list stays.
    for (const QString &name : TdmData::SchoolNames(KVProg().DataFolder())) {
        const TKVSchoolTable table = TKVSchoolTable::Of(JoinPath(KVProg().DataFolder(), name));
        const QString why = table.OnServer() ? table.Unreachable() : QString();
        const QString where = !why.isEmpty() ? why : table.Exists() ? table.EngineText() : QString();
        auto *item = new QTreeWidgetItem(tvSchulen, QStringList{name, where});
        item->setIcon(0, icon);
        if (!why.isEmpty())
            item->setIcon(1, style()->standardIcon(QStyle::SP_MessageBoxWarning));
        item->setToolTip(1, why.isEmpty() ? where : table.EngineText() + QStringLiteral("\n") + why);
    }
    tvSchulen->resizeColumnToContents(0);
    if (tvSchulen->topLevelItemCount() > 1)
        tvSchulen->setCurrentItem(tvSchulen->topLevelItem(0));
    updateButtons();
}

void TfrmDBSelect::updateButtons()
{
    btOK->setEnabled(tvSchulen->currentItem() != nullptr);
}

QString TfrmDBSelect::SelectedSchool() const
{
    return tvSchulen->currentItem() ? tvSchulen->currentItem()->text(0) : QString();
}

void TfrmDBSelect::newSchool()
{
    CreateSchool(m_data, QString(), nullptr, this);
    readList();
}

void TfrmDBSelect::explainDeletion()
{
    KVPrompt().message(QStringLiteral("Datenbank löschen:\rLöschen Sie im Explorer den entsprechenden Datenordner.\r\r")
                       + KVProg().DataFolder() + SelectedSchool());
}

void TfrmDBSelect::showDataFolder()
{
    TKVTaskDialog dialog;
    dialog.title = KVProg().ProductName;
    dialog.icon = TKVPromptIcon::Information;
    dialog.instruction = QStringLiteral("Aktueller Datenordner");
    dialog.content = QStringLiteral("<B>") + KVProg().DataFolder() + QStringLiteral("</B><br><br>")
        + QStringLiteral("In diesem Ordner werden die Datenbankdateien auf der Festplatte gespeichert.<br><br>")
        + QStringLiteral("Über ") + QStringLiteral("\"Datei>Datensicherung>Speichern\"")
        + QStringLiteral(" können Sie bei Bedarf einen anderen Datenordner festlegen.");
    KVPrompt().taskDialog(dialog);
}

void SelectSchool(TdmData &data, QWidget *parent)
{
    TfrmDBSelect dialog(data, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.SelectedSchool().isEmpty())
        return;
    data.CloseSchool();
    data.ForgetPasswords();
    TKVProg &prog = KVProg();
    prog.ReadOnly = false; // the chosen school decides for itself, not the one before
    prog.DatabaseName = dialog.SelectedSchool();
    if (!TKVSchoolTable::Of(data.DatabaseFolder()).Exists()) {
        QString created;
        if (CreateSchool(data, prog.DatabaseName, &created, parent))
            prog.DatabaseName = created;
    }
    data.OpenSchool();
}
