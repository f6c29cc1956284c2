/*
 * Edits which header and footer ranges exist in the editor's active section, and which range of
 * each the editor shows. Execute records six flags, headers 0–2 and footers 3–5 in kRanges order.
 * The dialog makes one checkbox per flag in the same order, and Present reads them back. On OK,
 * only the flags that differ create or remove a header or footer, and then the editor is told
 * which ranges to show.
 */
#include "document/fWPKopfFuss.h"

#include "document/KVDocument.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// kRangeNames and kRanges are parallel: index i names range i. The checkbox order and the combo
// indices rely on this.
const QString kRangeNames[] = {QStringLiteral("alle Seiten"), QStringLiteral("erste Seite"),
                               QStringLiteral("weitere Seiten")};
constexpr KVPageRange kRanges[] = {KVPageRange::AllPages, KVPageRange::FirstPage, KVPageRange::OtherPages};

} // namespace

TfrmWPKopfFuss::TfrmWPKopfFuss(const QList<bool> &present, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWPKopfFuss"));
    setWindowTitle(QStringLiteral("Kopfzeile/Fußzeile"));
    auto *layout = new QVBoxLayout(this);
    const QString kinds[] = {QStringLiteral("Kopfzeile"), QStringLiteral("Fußzeile")};
    for (int kind = 0; kind < 2; ++kind) {
        auto *group = new QGroupBox(kinds[kind], this);
        auto *rows = new QFormLayout(group);
        auto *shown = new QComboBox(group);
        for (int range = 0; range < 3; ++range) {
            auto *box = new QCheckBox(kRangeNames[range], group);
            // The name holds kind and range; for example, cb12 is the footer on other pages.
            box->setObjectName(QStringLiteral("cb%1%2").arg(kind).arg(range));
            // value() returns false for an index the list lacks, so a short list leaves those
            // boxes unchecked.
            box->setChecked(present.value(kind * 3 + range));
            // Boxes are appended kind by kind and range by range, so box kind*3+range matches
            // index kind*3+range of present.
            m_ranges.append(box);
            rows->addRow(box);
            shown->addItem(kRangeNames[range]);
        }
        shown->setObjectName(kind == 0 ? QStringLiteral("cbKopfzeile") : QStringLiteral("cbFusszeile"));
        rows->addRow(QStringLiteral("Bearbeiten:"), shown);
        (kind == 0 ? cbKopfzeile : cbFusszeile) = shown;
        layout->addWidget(group);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QList<bool> TfrmWPKopfFuss::Present() const
{
    QList<bool> present;
    for (const QCheckBox *box : m_ranges)
        present.append(box->isChecked());
    return present;
}

KVPageRange TfrmWPKopfFuss::ShownHeader() const
{
    // The combo was filled from kRangeNames, so its index maps straight into kRanges.
    return kRanges[cbKopfzeile->currentIndex()];
}

KVPageRange TfrmWPKopfFuss::ShownFooter() const
{
    return kRanges[cbFusszeile->currentIndex()];
}

// A range that is switched off goes with its text; this is no change of a
// text and so not undone with them.
bool TfrmWPKopfFuss::Execute(KVDocumentEditor &editor, QWidget *parent)
{
    KVDocument *document = editor.document();
    if (!document || editor.isReadOnly())
        return false;
    const int index = editor.activeSection();
    KVSection &section = document->section(index);
    QList<bool> present;
    for (KVPageRange range : kRanges)
        present.append(section.header(range) != nullptr);
    for (KVPageRange range : kRanges)
        present.append(section.footer(range) != nullptr);
    TfrmWPKopfFuss dialog(present, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QList<bool> wanted = dialog.Present();
    // The body is activated and the texts detached before anything is removed, since the active
    // text could be one that goes.
    editor.activateText(section.body()); // the active text may go
    editor.detachTexts();
    // Example: present[4] true and wanted[4] false removes the footer of the first page. Slots
    // that did not change are not touched.
    for (int i = 0; i < 3; ++i) {
        if (wanted[i] && !present[i])
            section.ensureHeader(kRanges[i]);
        else if (!wanted[i] && present[i])
            section.removeHeader(kRanges[i]);
        if (wanted[i + 3] && !present[i + 3])
            section.ensureFooter(kRanges[i]);
        else if (!wanted[i + 3] && present[i + 3])
            section.removeFooter(kRanges[i]);
    }
    // The lists are compared element by element, so any switched range marks the editor modified.
    if (wanted != present)
        editor.setModified(true);
    editor.showRanges(index, dialog.ShownHeader(), dialog.ShownFooter());
    return true;
}
