/*
 * The small module dialog builds on TKVTBModuleDialog. It adds a 0 to 9 spin box for the level,
 * two line edits for the year groups, and a text context menu with two font sizes.
 * EditCurrentModule fills the dialog from the collection's current module and checks the entered
 * code against it. On acceptance it overwrites that module in place, rebuilds the area list and
 * points the shared filters at the module's area and level.
 */
#include "textmodules/fTBEdit.h"

#include "textmodules/KVTBCodes.h"
#include "textmodules/KVTextbau.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>

int YearGroupFromText(const QString &text)
{
    bool ok = false;
    const int yearGroup = text.trimmed().toInt(&ok);
    // E.g. "7" gives 7 and " 13 " gives 13, while "14", "-1", "abc" and "" all give 0.
    return ok && yearGroup >= 0 && yearGroup <= 13 ? yearGroup : 0;
}

TfrmTBEdit::TfrmTBEdit(const QStringList &areas, bool fixedCode, QWidget *parent)
    : TKVTBModuleDialog(areas, 14, parent)
{
    setObjectName(QStringLiteral("frmTBEdit"));
    seWertungsstufe = new QSpinBox(this);
    seWertungsstufe->setObjectName(QStringLiteral("seWertungsstufe"));
    // The range matches the module's levels: 0 for none, 1 (good) to 9 (poor).
    seWertungsstufe->setRange(0, 9);
    placeLevelControl(seWertungsstufe);

    auto *yearGroups = new QWidget(this);
    auto *row = new QHBoxLayout(yearGroups);
    row->setContentsMargins(0, 0, 0, 0);
    edVonJahrgang = new QLineEdit(yearGroups);
    edVonJahrgang->setObjectName(QStringLiteral("edVonJahrgang"));
    edBisJahrgang = new QLineEdit(yearGroups);
    edBisJahrgang->setObjectName(QStringLiteral("edBisJahrgang"));
    for (QLineEdit *edit : {edVonJahrgang, edBisJahrgang})
        edit->setMaximumWidth(50);
    row->addWidget(new QLabel(QStringLiteral("gültig von Jahrgangstufe"), yearGroups));
    row->addWidget(edVonJahrgang);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("gültig bis Jahrgangstufe"), yearGroups));
    row->addWidget(edBisJahrgang);
    row->addStretch();
    addRow(yearGroups);

    QPlainTextEdit *text = textEdit();
    text->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(text, &QWidget::customContextMenuRequested, this, [this, text](const QPoint &pos) {
        QMenu *menu = text->createStandardContextMenu(pos);
        // popup does not block, so the menu frees itself when closed instead of a new one piling
        // up on every right-click.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        menu->addAction(QStringLiteral("Schrift groß"), this, [this] { setTextFontSize(12); });
        menu->addAction(QStringLiteral("Schrift klein"), this, [this] { setTextFontSize(10); });
        menu->popup(text->viewport()->mapToGlobal(pos));
    });

    // Done last, once every control that fixCode may act on exists.
    if (fixedCode)
        fixCode();
}

void TfrmTBEdit::showModule(const TKVTextbaustein &module)
{
    TKVTBModuleDialog::showModule(module);
    // A stored 0 shows as "0", which stands for all year groups.
    edVonJahrgang->setText(QString::number(module.FromYearGroup));
    edBisJahrgang->setText(QString::number(module.ToYearGroup));
}

TKVTextbaustein TfrmTBEdit::Module() const
{
    // The base fills the shared fields; the year groups are parsed here, so out-of-range or
    // non-numeric entries are saved as 0.
    TKVTextbaustein module = TKVTBModuleDialog::Module();
    module.FromYearGroup = YearGroupFromText(edVonJahrgang->text());
    module.ToYearGroup = YearGroupFromText(edBisJahrgang->text());
    return module;
}

int TfrmTBEdit::level() const
{
    return seWertungsstufe->value();
}

void TfrmTBEdit::setLevel(int level)
{
    seWertungsstufe->setValue(level);
}

bool EditCurrentModule(TKVTextbausteine &collection, bool fixedCode, QWidget *parent)
{
    TKVTextbaustein *current = collection.CurrentModule();
    // Without a current module there is nothing to edit: false comes back and no dialog opens.
    if (!current)
        return false;
    TfrmTBEdit dialog(collection.Areas(), fixedCode, parent);
    dialog.SetModule(*current);
    // The check captures the collection by reference and the module pointer; both outlive exec
    // because the dialog lives only inside this function.
    dialog.SetSaveCheck([&collection, current](const TKVTextbaustein &entered) {
        return CodeIsFreeFor(collection, entered.Code, current);
    });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *current = dialog.Module();
    // The edit may have brought in a new area or dropped the last use of an old one, so the area
    // list is rebuilt.
    collection.RebuildAreaList();
    // The pickers' filters follow the edited module, so it stays visible under its possibly
    // changed area and level.
    collection.CurrentArea = current->Area;
    collection.CurrentLevel = current->Level;
    return true;
}
