/*
 * The editor's module dialog, with the level chosen from a combo box holding "0" to "9". The combo
 * box's index is the level itself.
 */
#include "textmodules/fTBEditEx.h"

#include <QComboBox>

TfrmTBEditEx::TfrmTBEditEx(const QString &caption, const QStringList &areas, QWidget *parent)
    : TKVTBModuleDialog(areas, 10, parent)
{
    setObjectName(QStringLiteral("frmTBEditEx"));
    setWindowTitle(caption);
    cbWertungsstufe = new QComboBox(this);
    cbWertungsstufe->setObjectName(QStringLiteral("cbWertungsstufe"));
    for (int i = 0; i <= 9; ++i)
        cbWertungsstufe->addItem(QString::number(i));
    placeLevelControl(cbWertungsstufe);
}

int TfrmTBEditEx::level() const
{
    return cbWertungsstufe->currentIndex();
}

void TfrmTBEditEx::setLevel(int level)
{
    // The clamp keeps the index within the ten items; e.g. 12 selects "9" and -3 selects "0".
    cbWertungsstufe->setCurrentIndex(std::clamp(level, 0, 9));
}
