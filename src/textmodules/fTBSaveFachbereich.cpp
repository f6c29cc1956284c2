/*
 * Asks which area and level to export, and under which file name. Both combo boxes begin with the
 * all-item. Area and Level read the choice after exec, and FileName holds the path picked through
 * the save button, which also accepts the dialog. Cancel leaves FileName empty.
 */
#include "textmodules/fTBSaveFachbereich.h"

#include "core/KVPaths.h"
#include "core/KVPrompt.h"
#include "core/widgets/KVProgramIcon.h"
#include "textmodules/KVTextbau.h"
#include "textmodules/widgets/KVTBFilterBar.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTBSaveFachbereich::TfrmTBSaveFachbereich(const TKVTextbausteine &collection, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTBSaveFachbereich"));
    setWindowTitle(QStringLiteral(" Textbausteine"));
    setWindowIcon(ProgramIcon());

    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Textbausteine exportieren"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    layout->addWidget(heading);

    auto *group = new QGroupBox(QStringLiteral(" Bausteine auswählen "), this);
    auto *form = new QFormLayout(group);
    cbFachbereich = new QComboBox(group);
    cbFachbereich->setObjectName(QStringLiteral("cbFachbereich"));
    // Index 0 is the all-item; the collection's areas follow in the order of its list.
    cbFachbereich->addItem(AllItem());
    cbFachbereich->addItems(collection.Areas());
    // Looks for an exact, case-sensitive match of the current area. An empty current area, or one
    // not in the list, preselects the all-item at index 0.
    const int current = cbFachbereich->findText(collection.CurrentArea, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    cbFachbereich->setCurrentIndex(collection.CurrentArea.isEmpty() || current < 0 ? 0 : current);
    cbWertungsstufe = new QComboBox(group);
    cbWertungsstufe->setObjectName(QStringLiteral("cbWertungsstufe"));
    cbWertungsstufe->addItem(AllItem());
    // Levels 1 to 9 land at indices 1 to 9, so Level can return the index itself: choosing "3"
    // gives 3, and the all-item gives 0.
    for (int i = 1; i <= 9; ++i)
        cbWertungsstufe->addItem(QString::number(i));
    form->addRow(QStringLiteral("Fachbereich"), cbFachbereich);
    form->addRow(QStringLiteral("Wertungsstufe"), cbWertungsstufe);
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    auto *btSpeichern = new QPushButton(QStringLiteral(" Speichern"), this);
    btSpeichern->setObjectName(QStringLiteral("btSpeichern"));
    auto *btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btAbbrechen->setObjectName(QStringLiteral("btAbbrechen"));
    buttons->addStretch();
    buttons->addWidget(btSpeichern);
    buttons->addWidget(btAbbrechen);
    layout->addLayout(buttons);
    connect(btSpeichern, &QPushButton::clicked, this, &TfrmTBSaveFachbereich::chooseFile);
    connect(btAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmTBSaveFachbereich::Area() const
{
    // Trimmed text of the choice; at index 0 this is the all-item's text.
    return cbFachbereich->currentText().trimmed();
}

int TfrmTBSaveFachbereich::Level() const
{
    return cbWertungsstufe->currentIndex();
}

void TfrmTBSaveFachbereich::chooseFile()
{
    QString fileName = KVPrompt().saveOutputFileName(
        QStringLiteral("Textbausteindatei speichern unter..."),
        JoinPath(SpecialFolder(TKVSpecialFolder::Documents), QStringLiteral("KVS_Textbausteine.tbs")),
        QStringLiteral("Textbausteindatei (*.tbs)"));
    // An empty name means the file dialog was cancelled; the export dialog stays open for another
    // try.
    if (fileName.isEmpty())
        return;
    // A name without an extension gets .tbs: "Export" becomes "Export.tbs", while "Export.txt" is
    // kept as typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".tbs");
    // Stored only here, just before accept, so an accepted dialog always has a file name.
    m_fileName = fileName;
    accept();
}
