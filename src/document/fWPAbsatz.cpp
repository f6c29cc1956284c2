/*
 * Edits the block format of the paragraphs at the cursor and the document's widow and orphan
 * control. The constructor turns a QTextBlockFormat into widget values, Format turns the widgets
 * back into a format, and Execute merges that format through the cursor. The widow flag is passed
 * and read separately because it belongs to the document. Indents go between twips and
 * centimetres, and vertical spacing between Qt's pixels and points, through KVTwips.
 */
#include "document/fWPAbsatz.h"

#include "document/KVDocument.h"
#include "document/KVTextProperty.h"
#include "document/KVTwips.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace {

// The indices of cbZeilenabstand's items, in the order in which they are added.
enum Spacing { Single, OneAndHalf, Double, Exact, Minimum };

QDoubleSpinBox *spin(QWidget *parent, const char *name, double value, double maximum, const QString &suffix)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // Only the first-line indent may be negative, from -maximum to maximum; all other boxes start
    // at 0. Centimetre boxes step by 0.1 and point boxes by 1.
    box->setRange(name == QByteArray("seErsteZeile") ? -maximum : 0, maximum);
    box->setDecimals(2);
    box->setSingleStep(suffix == QLatin1String(" cm") ? 0.1 : 1);
    box->setSuffix(suffix);
    box->setValue(value);
    return box;
}

// Qt's pixels are converted to points by way of twips, and the function below does the reverse.
double points(qreal qtPixels)
{
    return KVTwips::toPoints(KVTwips::fromQtPixels(qtPixels));
}

qreal qtPixelsFromPoints(double value)
{
    return KVTwips::toQtPixels(KVTwips::fromPoints(value));
}

} // namespace

TfrmWPAbsatz::TfrmWPAbsatz(const QTextBlockFormat &current, bool widowControl, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWPAbsatz"));
    setWindowTitle(QStringLiteral("Absatz"));

    cbAusrichtung = new QComboBox(this);
    cbAusrichtung->setObjectName(QStringLiteral("cbAusrichtung"));
    cbAusrichtung->addItem(QStringLiteral("Links"), int(Qt::AlignLeft));
    cbAusrichtung->addItem(QStringLiteral("Zentriert"), int(Qt::AlignHCenter));
    cbAusrichtung->addItem(QStringLiteral("Rechts"), int(Qt::AlignRight));
    cbAusrichtung->addItem(QStringLiteral("Blocksatz"), int(Qt::AlignJustify));
    // Only the horizontal bits are compared. An alignment not in the list makes findData return
    // -1, and qMax turns that into index 0, Links.
    cbAusrichtung->setCurrentIndex(qMax(0, cbAusrichtung->findData(int(current.alignment() & Qt::AlignHorizontal_Mask))));
    // Indents are twips in the document, spacing Qt's pixels.
    seLinks = spin(this, "seLinks", KVTwips::toCm(current.leftMargin()), 20, QStringLiteral(" cm"));
    seRechts = spin(this, "seRechts", KVTwips::toCm(current.rightMargin()), 20, QStringLiteral(" cm"));
    seErsteZeile = spin(this, "seErsteZeile", KVTwips::toCm(current.textIndent()), 20, QStringLiteral(" cm"));
    seVor = spin(this, "seVor", points(current.topMargin()), 200, QStringLiteral(" pt"));
    seNach = spin(this, "seNach", points(current.bottomMargin()), 200, QStringLiteral(" pt"));
    cbZeilenabstand = new QComboBox(this);
    cbZeilenabstand->setObjectName(QStringLiteral("cbZeilenabstand"));
    cbZeilenabstand->addItems({QStringLiteral("Einfach"), QStringLiteral("1,5 Zeilen"), QStringLiteral("Doppelt"),
                               QStringLiteral("Genau"), QStringLiteral("Mindestens")});
    // The measure is 12 pt unless the format has a fixed or minimum line height, which overwrites
    // it below.
    seZeilenabstand = spin(this, "seZeilenabstand", 12, 200, QStringLiteral(" pt"));
    switch (current.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // Proportional heights are grouped: 200 or more is Double, 150 to 199 is 1,5 lines, and
        // less is Single; 175 shows as 1,5 lines. Other height types keep index 0, Single.
        cbZeilenabstand->setCurrentIndex(current.lineHeight() >= 200 ? Double : current.lineHeight() >= 150 ? OneAndHalf : Single);
        break;
    case QTextBlockFormat::FixedHeight:
    case QTextBlockFormat::MinimumHeight:
        cbZeilenabstand->setCurrentIndex(current.lineHeightType() == QTextBlockFormat::FixedHeight ? Exact : Minimum);
        // Fixed and minimum heights are stored in Qt's pixels and shown in points.
        seZeilenabstand->setValue(points(current.lineHeight()));
        break;
    default:
        break;
    }
    const auto check = [this](const char *name, const QString &text, bool on) {
        auto *box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
        return box;
    };
    cbNichtTrennen = check("cbNichtTrennen", QStringLiteral(" Diesen Absatz nicht vom nächsten Absatz trennen"),
                           current.boolProperty(KVTextProperty::KeepWithNext));
    cbZusammenhalten = check("cbZusammenhalten", QStringLiteral(" Diesen Absatz zusammenhalten"),
                             current.boolProperty(KVTextProperty::KeepTogether));
    cbSeitenumbruch = check("cbSeitenumbruch", QStringLiteral(" Seitenumbruch oberhalb"),
                            current.boolProperty(KVTextProperty::PageBreakBefore));
    cbAbsatzkontrolle = check("cbAbsatzkontrolle", QStringLiteral(" Absatzkontrolle"), widowControl);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Ausrichtung"), cbAusrichtung);
    layout->addRow(QStringLiteral("Einzug links"), seLinks);
    layout->addRow(QStringLiteral("Einzug rechts"), seRechts);
    layout->addRow(QStringLiteral("Erste Zeile"), seErsteZeile);
    layout->addRow(QStringLiteral("Abstand vor"), seVor);
    layout->addRow(QStringLiteral("Abstand nach"), seNach);
    layout->addRow(QStringLiteral("Zeilenabstand"), cbZeilenabstand);
    layout->addRow(QStringLiteral("Maß"), seZeilenabstand);
    for (QCheckBox *box : {cbNichtTrennen, cbZusammenhalten, cbSeitenumbruch, cbAbsatzkontrolle})
        layout->addRow(QString(), box);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QTextBlockFormat TfrmWPAbsatz::Format() const
{
    QTextBlockFormat format;
    // The item data holds the Qt alignment flag set in the constructor.
    format.setAlignment(Qt::Alignment(cbAusrichtung->currentData().toInt()));
    format.setLeftMargin(KVTwips::fromCm(seLinks->value()));
    format.setRightMargin(KVTwips::fromCm(seRechts->value()));
    format.setTextIndent(KVTwips::fromCm(seErsteZeile->value()));
    format.setTopMargin(qtPixelsFromPoints(seVor->value()));
    format.setBottomMargin(qtPixelsFromPoints(seNach->value()));
    switch (cbZeilenabstand->currentIndex()) {
    case Single:
        // Single spacing is written as SingleHeight, not as 100 percent proportional.
        format.setLineHeight(100, QTextBlockFormat::SingleHeight);
        break;
    case OneAndHalf:
        format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        break;
    case Double:
        format.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
        break;
    case Exact:
        format.setLineHeight(qtPixelsFromPoints(seZeilenabstand->value()), QTextBlockFormat::FixedHeight);
        break;
    // The only index left is Minimum.
    default:
        format.setLineHeight(qtPixelsFromPoints(seZeilenabstand->value()), QTextBlockFormat::MinimumHeight);
        break;
    }
    format.setProperty(KVTextProperty::KeepWithNext, cbNichtTrennen->isChecked());
    format.setProperty(KVTextProperty::KeepTogether, cbZusammenhalten->isChecked());
    format.setProperty(KVTextProperty::PageBreakBefore, cbSeitenumbruch->isChecked());
    // Widow control is not part of the block format; it is read through WidowControl.
    return format;
}

bool TfrmWPAbsatz::WidowControl() const
{
    return cbAbsatzkontrolle->isChecked();
}

bool TfrmWPAbsatz::Execute(KVDocumentEditor &editor, QWidget *parent)
{
    KVDocument *document = editor.document();
    if (!document || editor.isReadOnly())
        return false;
    QTextCursor cursor = editor.textCursor();
    TfrmWPAbsatz dialog(cursor.blockFormat(), document->widowOrphanControl(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Format sets all of its properties every time, so each selected block gets all of them; the
    // block's other properties stay as they are.
    cursor.mergeBlockFormat(dialog.Format()); // one undo step
    editor.setTextCursor(cursor);
    // The document flag is written only when it differs, and the editor is then marked modified,
    // because this change is not made through a text cursor.
    if (dialog.WidowControl() != document->widowOrphanControl()) {
        document->setWidowOrphanControl(dialog.WidowControl());
        editor.setModified(true);
    }
    return true;
}
