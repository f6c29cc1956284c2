#include "document/fWPZeichen.h"

#include "document/KVDocument.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>

namespace {

const struct { const char *name; QRgb rgb; } kColours[] = {
    {"Schwarz", 0x000000}, {"Dunkelgrau", 0x404040}, {"Grau", 0x808080}, {"Rot", 0xFF0000}, {"Dunkelrot", 0x800000},
    {"Grün", 0x008000}, {"Blau", 0x0000FF}, {"Dunkelblau", 0x000080}, {"Blaugrün", 0x008080}, {"Gelb", 0xFFFF00},
    {"Weiß", 0xFFFFFF},
};

} // namespace

TfrmWPZeichen::TfrmWPZeichen(const QTextCharFormat &current, const QFont &defaultFont, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWPZeichen"));
    setWindowTitle(QStringLiteral("Zeichen"));
    const QFont font = current.font().resolve(defaultFont);

    cbSchrift = new QFontComboBox(this);
    cbSchrift->setObjectName(QStringLiteral("cbSchrift"));
    cbSchrift->setCurrentFont(font);
    seGroesse = new QDoubleSpinBox(this);
    seGroesse->setObjectName(QStringLiteral("seGroesse"));
    seGroesse->setRange(6, 96);
    seGroesse->setDecimals(1);
    seGroesse->setValue(font.pointSizeF() > 0 ? font.pointSizeF() : 11);
    const auto check = [this](const char *name, const QString &text, bool on) {
        auto *box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(name));
        box->setChecked(on);
        return box;
    };
    cbFett = check("cbFett", QStringLiteral("Fett"), font.bold());
    cbKursiv = check("cbKursiv", QStringLiteral("Kursiv"), font.italic());
    cbUnterstrichen = check("cbUnterstrichen", QStringLiteral("Unterstrichen"), font.underline());
    cbDurchgestrichen = check("cbDurchgestrichen", QStringLiteral("Durchgestrichen"), font.strikeOut());
    cbFarbe = new QComboBox(this);
    cbFarbe->setObjectName(QStringLiteral("cbFarbe"));
    const QColor colour = current.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : current.foreground().color();
    for (const auto &entry : kColours) {
        cbFarbe->addItem(QString::fromUtf8(entry.name), QColor(entry.rgb));
        if (QColor(entry.rgb) == colour)
            cbFarbe->setCurrentIndex(cbFarbe->count() - 1);
    }
    if (cbFarbe->findData(colour) < 0) {
        cbFarbe->addItem(colour.name(), colour); // a colour of the document that the list lacks
        cbFarbe->setCurrentIndex(cbFarbe->count() - 1);
    }
    cbPosition = new QComboBox(this);
    cbPosition->setObjectName(QStringLiteral("cbPosition"));
    cbPosition->addItem(QStringLiteral("Normal"), int(QTextCharFormat::AlignNormal));
    cbPosition->addItem(QStringLiteral("Hochgestellt"), int(QTextCharFormat::AlignSuperScript));
    cbPosition->addItem(QStringLiteral("Tiefgestellt"), int(QTextCharFormat::AlignSubScript));
    cbPosition->setCurrentIndex(qMax(0, cbPosition->findData(int(current.verticalAlignment()))));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Schriftart"), cbSchrift);
    layout->addRow(QStringLiteral("Größe"), seGroesse);
    layout->addRow(QStringLiteral("Schriftschnitt"), cbFett);
    layout->addRow(QString(), cbKursiv);
    layout->addRow(QString(), cbUnterstrichen);
    layout->addRow(QString(), cbDurchgestrichen);
    layout->addRow(QStringLiteral("Farbe"), cbFarbe);
    layout->addRow(QStringLiteral("Position"), cbPosition);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QTextCharFormat TfrmWPZeichen::Format() const
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{cbSchrift->currentFont().family()});
    format.setFontPointSize(seGroesse->value());
    format.setFontWeight(cbFett->isChecked() ? QFont::Bold : QFont::Normal);
    format.setFontItalic(cbKursiv->isChecked());
    format.setFontUnderline(cbUnterstrichen->isChecked());
    format.setFontStrikeOut(cbDurchgestrichen->isChecked());
    format.setForeground(cbFarbe->currentData().value<QColor>());
    format.setVerticalAlignment(QTextCharFormat::VerticalAlignment(cbPosition->currentData().toInt()));
    return format;
}

bool TfrmWPZeichen::Execute(KVDocumentEditor &editor, QWidget *parent)
{
    if (!editor.document() || editor.isReadOnly())
        return false;
    QTextCursor cursor = editor.textCursor();
    TfrmWPZeichen dialog(cursor.charFormat(), cursor.document()->defaultFont(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    cursor.mergeCharFormat(dialog.Format()); // one undo step
    editor.setTextCursor(cursor);
    return true;
}
