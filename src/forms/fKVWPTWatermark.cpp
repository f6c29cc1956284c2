/*
 * Edits two document variables of a template, each stored as a semicolon-separated string. "HG"
 * holds the background picture as a file name plus X, Y, width and height. "RM4" holds four
 * page-frame distances. The constructor splits both strings into the combo box and the spin boxes,
 * and Apply joins the widgets' values back, clearing a variable the dialog leaves empty. Nothing
 * reaches the document until the caller invokes Apply.
 */
#include "forms/fKVWPTWatermark.h"

#include "document/KVDocument.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// First combo entry. Choosing it makes Apply clear "HG", and it is also the fallback when the
// stored file name is not in the list.
const QString kNone = QStringLiteral("<kein>");

// Spin box for a distance in 1/10 mm, limited to 0..9999 so that every value wholeNumber returns
// fits.
QSpinBox *tenthMm(QWidget *parent, const char *name, int value, const QString &hint)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 9999);
    box->setValue(value);
    box->setToolTip(hint);
    return box;
}

// Parses a stored number leniently: a decimal comma counts as a point, and the value is rounded
// and clamped to 0..9999. Unparsable or empty text gives 0. Example: " 12,6" becomes "12.6" and
// then 13; "-4" gives 0; "12345" gives 9999.
int wholeNumber(const QString &text)
{
    bool ok = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? qBound(0, qRound(value), 9999) : 0;
}

} // namespace

// Qt::Tool with the stays-on-top hint keeps the dialog above its parent window.
TfrmKVWPTWatermark::TfrmKVWPTWatermark(const KVDocument &document, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmKVWPTWatermark"));
    setWindowTitle(QStringLiteral(" Formularhintergrund"));
    // value(i) on these lists yields an empty string for a missing part, so a short or empty
    // variable leaves the later boxes at 0.
    const QStringList picture = document.ReadDocumentVariable(QStringLiteral("HG")).split(QLatin1Char(';'));
    const QStringList frame = document.ReadDocumentVariable(QStringLiteral("RM4")).split(QLatin1Char(';'));

    cbBild = new QComboBox(this);
    cbBild->setObjectName(QStringLiteral("cbBild"));
    cbBild->setToolTip(QStringLiteral("Grafikdatei für Hintergrundbild auswählen"));
    cbBild->addItem(kNone);
    // Only picture files in the document's own folder are offered, and an unsaved document offers
    // just the none entry. Each pattern adds its own name-sorted block, so all BMP files come
    // before the WMF files.
    if (!document.fileName().isEmpty()) {
        const QDir folder = QFileInfo(document.fileName()).absoluteDir();
        for (const char *pattern : {"*.bmp", "*.wmf", "*.jpg", "*.png"})
            cbBild->addItems(folder.entryList({QLatin1String(pattern)}, QDir::Files, QDir::Name));
    }
    // findText gives -1 for a name that is not listed, and qMax turns that into index 0, the none
    // entry.
    const int chosen = cbBild->findText(picture.value(0).trimmed());
    cbBild->setCurrentIndex(qMax(0, chosen));
    seX = tenthMm(this, "seX", wholeNumber(picture.value(1)), QStringLiteral("X = Abstand vom linken Seitenrand (1/10mm)"));
    seY = tenthMm(this, "seY", wholeNumber(picture.value(2)), QStringLiteral("Y = Abstand vom oberen Seitenrand in 1/10mm"));
    seB = tenthMm(this, "seB", wholeNumber(picture.value(3)), QStringLiteral("B = Breite in 1/10mm"));
    seH = tenthMm(this, "seH", wholeNumber(picture.value(4)), QStringLiteral("H = Höhe in 1/10mm"));

    auto *frameGroup = new QGroupBox(QStringLiteral("Rahmen um Seite "), this);
    auto *frameRows = new QFormLayout(frameGroup);
    const QString sides[] = {QStringLiteral("Abstand vom linken Seitenrand"), QStringLiteral("Abstand vom oberen Seitenrand"),
                             QStringLiteral("Abstand vom rechten Seitenrand"), QStringLiteral("Abstand vom unteren Seitenrand")};
    // The order left, top, right, bottom matches the four parts of "RM4" and the order in which
    // Apply writes them back through m_frame.
    for (int side = 0; side < 4; ++side) {
        QSpinBox *box = tenthMm(frameGroup, "seRahmen", wholeNumber(frame.value(side)),
                                QStringLiteral("Abstand vom Seitenrand in 1/10mm"));
        // Replaces the shared name set by tenthMm with a distinct one, seRahmen0 to seRahmen3.
        box->setObjectName(QStringLiteral("seRahmen%1").arg(side));
        // Arrow steps move by 10, that is 1 mm.
        box->setSingleStep(10);
        frameRows->addRow(sides[side], box);
        m_frame.append(box);
    }
    auto *note = new QLabel(QStringLiteral("Das ausgewählte Bild wird als Hintergrund hinter dem Formular gedruckt. Die "
                                           "Grafikdatei (WMF-, JPG- oder BMP-Format) muss im gleichen Ordner wie das "
                                           "Formular oder im Datenordner des Programms gespeichert werden."),
                            this);
    note->setWordWrap(true);
    // OK accepts and Cancel rejects; reading the result and calling Apply is left to the caller.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *pictureRows = new QFormLayout;
    pictureRows->addRow(QStringLiteral("Bild"), cbBild);
    pictureRows->addRow(QStringLiteral("X"), seX);
    pictureRows->addRow(QStringLiteral("Y"), seY);
    pictureRows->addRow(QStringLiteral("B"), seB);
    pictureRows->addRow(QStringLiteral("H"), seH);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pictureRows);
    layout->addWidget(frameGroup);
    layout->addWidget(note);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmKVWPTWatermark::Apply(KVDocument &document) const
{
    const QString name = cbBild->currentText().trimmed();
    QStringList picture{name};
    for (const QSpinBox *box : {seX, seY, seB, seH})
        picture << QString::number(box->value());
    // Example: "logo.png" with 100, 200, 500, 300 writes "logo.png;100;200;500;300". The none
    // entry writes an empty "HG" whatever the boxes hold.
    document.WriteDocumentVariable(QStringLiteral("HG"), name == kNone ? QString() : picture.join(QLatin1Char(';')));
    QStringList frame;
    for (const QSpinBox *box : m_frame)
        frame << QString::number(box->value());
    // Example: distances 50, 50, 50, 0 give false, so an empty "RM4" is written instead of
    // "50;50;50;0".
    const bool framed = std::all_of(m_frame.begin(), m_frame.end(), [](const QSpinBox *box) { return box->value() > 0; });
    document.WriteDocumentVariable(QStringLiteral("RM4"), framed ? frame.join(QLatin1Char(';')) : QString());
}
