/*
 * Edits the width of the table, the height of the row and the width and vertical alignment of the
 * cell at the editor's cursor. Execute reads the current KVTableProperties from the cursor and
 * shows them. On OK it passes both the values read and Values() to KVTableProperties::apply. A
 * property that has no value is shown disabled, and Values turns a disabled field back into no
 * value, so such a property comes back unchanged.
 */
#include "document/fTabelleneigenschaften.h"

#include "document/widgets/KVDocumentEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The indices of cbZeileHoehe's items, in the order in which they are added.
enum RowHeightKind { Minimum, Exact };

// Values are in centimetres from 0 to 100 with two decimals. A missing value shows 0 and disables
// the box.
QDoubleSpinBox *centimetres(QWidget *parent, const char *name, std::optional<double> value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 100);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setValue(value.value_or(0));
    box->setEnabled(value.has_value());
    return box;
}

QComboBox *list(QWidget *parent, const char *name, const QStringList &items, int current, bool enabled)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentIndex(current);
    box->setEnabled(enabled);
    return box;
}

QGroupBox *group(QWidget *parent, const QString &title, const QList<std::pair<QString, QWidget *>> &rows)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QFormLayout(box);
    for (const auto &[label, field] : rows)
        layout->addRow(label, field);
    return box;
}

} // namespace

TfrmTabelleneigenschaften::TfrmTabelleneigenschaften(const KVTableProperties &shown, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTabelleneigenschaften"));
    setWindowTitle(QStringLiteral("Tabelleneigenschaften"));
    seTabelleBreite = centimetres(this, "seTabelleBreite", shown.tableWidth);
    seZeileHoehe = centimetres(this, "seZeileHoehe", shown.rowHeight);
    // The kind of row height is enabled only together with the row height itself.
    cbZeileHoehe = list(this, "cbZeileHoehe", {QStringLiteral("mindestens"), QStringLiteral("genau")},
                        shown.rowHeightExact ? Exact : Minimum, shown.rowHeight.has_value());
    seZelleBreite = centimetres(this, "seZelleBreite", shown.cellWidth);
    // The combo index is used directly as the alignment value here and in Values, so the order of
    // the items must match those values.
    cbAusrichtung = list(this, "cbAusrichtung", {QStringLiteral("oben"), QStringLiteral("zentriert"), QStringLiteral("unten")},
                         shown.verticalAlignment.value_or(KVTableProperties::Top), shown.verticalAlignment.has_value());

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group(this, QStringLiteral("Tabelle "), {{QStringLiteral("Breite (cm)"), seTabelleBreite}}));
    layout->addWidget(group(this, QStringLiteral("Zeile "),
                            {{QStringLiteral("Höhe (cm)"), seZeileHoehe}, {QString(), cbZeileHoehe}}));
    layout->addWidget(group(this, QStringLiteral("Zelle "),
                            {{QStringLiteral("Breite (cm)"), seZelleBreite},
                             {QStringLiteral("Vertikale Ausrichtung"), cbAusrichtung}}));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

KVTableProperties TfrmTabelleneigenschaften::Values() const
{
    const auto value = [](const QDoubleSpinBox *box) {
        // A disabled box yields no value.
        return box->isEnabled() ? std::optional<double>(box->value()) : std::nullopt;
    };
    KVTableProperties values;
    values.tableWidth = value(seTabelleBreite);
    values.rowHeight = value(seZeileHoehe);
    // rowHeightExact is always taken from the combo, even when the row height has no value.
    values.rowHeightExact = cbZeileHoehe->currentIndex() == Exact;
    values.cellWidth = value(seZelleBreite);
    if (cbAusrichtung->isEnabled())
        values.verticalAlignment = cbAusrichtung->currentIndex();
    return values;
}

bool TfrmTabelleneigenschaften::Execute(KVDocumentEditor &editor, QWidget *parent)
{
    // Without a document, or in a read-only editor, nothing is shown and false is returned.
    if (!editor.document() || editor.isReadOnly())
        return false;
    const QTextCursor cursor = editor.textCursor();
    const KVTableProperties shown = KVTableProperties::read(cursor);
    TfrmTabelleneigenschaften dialog(shown, parent);
    // Cancel and a false result from apply both return false without touching the editor's cursor.
    if (dialog.exec() != QDialog::Accepted || !KVTableProperties::apply(cursor, shown, dialog.Values()))
        return false;
    editor.setTextCursor(cursor);
    editor.viewport()->update();
    return true;
}
