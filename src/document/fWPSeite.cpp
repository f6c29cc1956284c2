/*
 * Shows the page setup of the section the cursor is in as a paper size, an orientation and six
 * distances in centimetres, and turns them back into a KVPageSetup in twips. The combo data always
 * holds paper sizes in portrait order, and the orientation alone decides whether width and height
 * swap, both when the setup is read in and in Setup(). Execute opens the dialog and passes an
 * accepted result to Apply. Apply stores the sanitized setup in the section and rebuilds the
 * editor.
 */
#include "document/fWPSeite.h"

#include "document/KVDocument.h"
#include "document/KVTwips.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QTextCursor>

namespace {

// Portrait sizes in twips.
const struct { const char *name; int width; int height; } kPapers[] = {
    {"A4", 11906, 16838}, {"A5", 8391, 11906}, {"A3", 16838, 23811}, {"Letter", 12240, 15840},
};

// Builds the spin box for one distance, with a range of 0 to 20 cm and two decimals. setValue
// clamps a twips value beyond 20 cm to 20.
QDoubleSpinBox *centimetres(QWidget *parent, const char *name, int twips)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 20);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" cm"));
    box->setValue(KVTwips::toCm(twips));
    return box;
}

// Converts back to whole twips, rounded to the nearest one. A value shown with two decimals may
// therefore differ by a few twips from the value it came from.
int twips(const QDoubleSpinBox *box)
{
    return qRound(KVTwips::fromCm(box->value()));
}

} // namespace

TfrmWPSeite::TfrmWPSeite(const KVPageSetup &setup, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWPSeite"));
    setWindowTitle(QStringLiteral("Seite einrichten"));
    cbPapier = new QComboBox(this);
    cbPapier->setObjectName(QStringLiteral("cbPapier"));
    // Comparing short and long sides makes the match independent of orientation. For example, a
    // landscape A4 of 16838 × 11906 gives short 11906 and long 16838, so it selects "A4".
    const int shortSide = qMin(setup.paperWidth, setup.paperHeight);
    const int longSide = qMax(setup.paperWidth, setup.paperHeight);
    bool known = false;
    for (const auto &paper : kPapers) {
        cbPapier->addItem(QString::fromLatin1(paper.name), QSize(paper.width, paper.height));
        // A difference under 20 twips on both sides still counts as the preset. For example, 11900
        // × 16840 is 6 and 2 off A4 and selects it.
        if (qAbs(paper.width - shortSide) < 20 && qAbs(paper.height - longSide) < 20) {
            cbPapier->setCurrentIndex(cbPapier->count() - 1);
            known = true;
        }
    }
    // The document's own size is added only when no preset matched, so pressing OK unchanged keeps
    // that size.
    if (!known) {
        cbPapier->addItem(QStringLiteral("Benutzerdefiniert"), QSize(shortSide, longSide)); // the document's own size
        cbPapier->setCurrentIndex(cbPapier->count() - 1);
    }
    cbAusrichtung = new QComboBox(this);
    cbAusrichtung->setObjectName(QStringLiteral("cbAusrichtung"));
    cbAusrichtung->addItems({QStringLiteral("Hochformat"), QStringLiteral("Querformat")});
    // The orientation comes from the setup's own test and not from the order of the stored paper
    // sides.
    cbAusrichtung->setCurrentIndex(setup.isLandscape() ? 1 : 0);
    seLinks = centimetres(this, "seLinks", setup.marginLeft);
    seRechts = centimetres(this, "seRechts", setup.marginRight);
    seOben = centimetres(this, "seOben", setup.marginTop);
    seUnten = centimetres(this, "seUnten", setup.marginBottom);
    seKopf = centimetres(this, "seKopf", setup.headerDistance);
    seFuss = centimetres(this, "seFuss", setup.footerDistance);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Papierformat"), cbPapier);
    layout->addRow(QStringLiteral("Ausrichtung"), cbAusrichtung);
    layout->addRow(QStringLiteral("Rand links"), seLinks);
    layout->addRow(QStringLiteral("Rand rechts"), seRechts);
    layout->addRow(QStringLiteral("Rand oben"), seOben);
    layout->addRow(QStringLiteral("Rand unten"), seUnten);
    layout->addRow(QStringLiteral("Kopfzeile vom Rand"), seKopf);
    layout->addRow(QStringLiteral("Fußzeile vom Rand"), seFuss);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Margins that leave no room for text are brought back into range.
KVPageSetup TfrmWPSeite::Setup() const
{
    KVPageSetup setup;
    const QSize paper = cbPapier->currentData().toSize();
    const bool landscape = cbAusrichtung->currentIndex() == 1;
    // The portrait size is turned here. For example, A4 with "Querformat" gives width 16838 and
    // height 11906.
    setup.paperWidth = landscape ? paper.height() : paper.width();
    setup.paperHeight = landscape ? paper.width() : paper.height();
    setup.marginLeft = twips(seLinks);
    setup.marginRight = twips(seRechts);
    setup.marginTop = twips(seOben);
    setup.marginBottom = twips(seUnten);
    setup.headerDistance = twips(seKopf);
    setup.footerDistance = twips(seFuss);
    return setup.sanitized();
}

// Page setup is no change of a text: it is not undone with the texts' changes.
bool TfrmWPSeite::Execute(KVDocumentEditor &editor, QWidget *parent)
{
    KVDocument *document = editor.document();
    if (!document || editor.isReadOnly())
        return false;
    TfrmWPSeite dialog(document->section(editor.activeSection()).pageSetup(), parent);
    // The && short-circuits, so a cancelled dialog returns false without calling Apply.
    return dialog.exec() == QDialog::Accepted && Apply(editor, dialog.Setup());
}

bool TfrmWPSeite::Apply(KVDocumentEditor &editor, const KVPageSetup &setup)
{
    KVDocument *document = editor.document();
    if (!document || editor.isReadOnly())
        return false;
    KVSection &section = document->section(editor.activeSection());
    // Input that sanitizes to the current setup counts as no change. It returns false without
    // setting the modified flag or rebuilding.
    if (setup.sanitized() == section.pageSetup())
        return false;
    section.setPageSetup(setup.sanitized());
    // The sheets are made anew; the cursor stays where it was.
    const QTextCursor cursor = editor.textCursor();
    editor.setModified(true);
    editor.rebuild();
    editor.setTextCursor(cursor);
    return true;
}
