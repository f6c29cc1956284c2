#include "exchange/KVExchangeActions.h"

#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVWaitCursor.h"
#include "exchange/KVClassFile.h"
#include "exchange/KVDanisImport.h"
#include "exchange/KVDbaseExport.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVXmlExport.h"
#include "exchange/KVXmlImport.h"
#include "model/Data.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

const QString kNoData = QStringLiteral("Die ausgewählte XML-Datei enthält keine verwendbaren Daten.");

bool mayChange()
{
    if (!KVProg().CheckAdminPassword())
        return false;
    if (KVProg().ReadOnly) {
        KVPrompt().message(QStringLiteral("Die Datenbank ist schreibgeschützt. Veränderungen sind zur Zeit nicht möglich."));
        return false;
    }
    return true;
}

void showError(const TKVExchangeError &error)
{
    KVPrompt().message(error.Message(), QString(), TKVPromptIcon::Error);
}

// Runs the import under the hourglass, then tells what it did, as the command line does.
void showCounts(const std::function<TKVImportCounts()> &import)
{
    TKVImportCounts counts;
    {
        const TKVWaitCursor cursor;
        counts = import();
    }
    KVPrompt().beep();
    KVPrompt().message(ClassFileCountsText(counts));
}

} // namespace

bool AskDbaseCodePage(TKVCodePage &codePage)
{
    TKVTaskDialog dialog;
    dialog.icon = TKVPromptIcon::Question;
    dialog.instruction = QStringLiteral("Zeichensatz der dBase-Datei");
    dialog.content = QStringLiteral("<b>OEM</b>: DOS-Zeichensatz (Sibank und andere DOS-Programme)<br>"
                                    "<b>ANSI</b>: Windows-Zeichensatz");
    dialog.buttons = {QStringLiteral("OEM"), QStringLiteral("ANSI")};
    const QString answer = KVPrompt().taskDialog(dialog);
    if (answer.isEmpty())
        return false;
    codePage = answer == QLatin1String("OEM") ? TKVCodePage::Oem850 : TKVCodePage::Windows1252;
    return true;
}

void ShowSibankInstructions()
{
    KVPrompt().message(QStringLiteral("Datenübernahme aus Sibank:\r\n\r\n1. Schritt:\r\n\r\n"
                                      "Exportieren Sie in Sibank die Schülerdaten über den Menüpunkt \"Bearbeiten>Adressen\"\r\n"
                                      "in eine Adressdatei im dBase-Format (Adressen.dbf)\r\n\r\n2. Schritt:\r\n\r\n"
                                      "Importieren Sie diese Datei in KVS Deredozidivozidivevirev über den Menüpunkt\r\n"
                                      "\"Extras>Datenaustausch>aus dBase-Datei\"\r\n\r\n"
                                      "(Wichtig: Übernehmen Sie nur Schüler der 4. Klassen)"));
}

void RunXmlImport(TdmData &data, TKVProgress &progress)
{
    if (!mayChange())
        return;
    const QString fileName = KVPrompt().openFileName(QStringLiteral("XML-Datei öffnen..."), QString(),
                                                     QStringLiteral("alle Dateien (*.xml)"));
    if (fileName.isEmpty())
        return;
    const QString root = XmlRootName(fileName);
    if (root.isEmpty()) {
        KVPrompt().message(kNoData);
        return;
    }
    try {
        if (root == QLatin1String("danis")) {
            {
                const TKVWaitCursor cursor;
                ImportDanis(data, fileName, progress);
            }
            TKVTaskDialog done;
            done.instruction = QStringLiteral("Schülerdaten eingelesen");
            done.content = DanisImportDoneText();
            KVPrompt().taskDialog(done);
        } else {
            showCounts([&] { return ImportXml(data, fileName, progress); });
        }
    } catch (const TKVExchangeError &error) {
        showError(error);
    }
}

void RunXmlGradesImport(TdmData &data, TKVProgress &progress)
{
    if (!mayChange())
        return;
    const QString fileName = KVPrompt().openFileName(QStringLiteral("XML-Notendatei öffnen..."), QString(),
                                                     QStringLiteral("XML-Datei (*.xml)"));
    if (fileName.isEmpty())
        return;
    try {
        showCounts([&] { return ImportXmlGrades(data, fileName, progress); });
    } catch (const TKVExchangeError &error) {
        showError(error);
    }
}

void RunXmlExport(TdmData &data, const QString &schoolYear, TKVProgress &progress)
{
    const QString fileName = KVPrompt().saveOutputFileName(QStringLiteral("Daten speichern unter..."), XmlExportFileName(schoolYear),
                                                           QStringLiteral("XML-Datei (*.xml)"));
    if (fileName.isEmpty())
        return;
    try {
        {
            const TKVWaitCursor cursor;
            ExportXml(data, schoolYear, fileName, progress);
        }
        TKVTaskDialog done;
        done.instruction = QStringLiteral("Vuvevererovadiruvurevadir exportiert");
        done.content = QStringLiteral("Die Schülerdaten zur Schullaufbahnempfehlgung wurden in eine Datendatei im XML-Format "
                                      "gespeichert:<br><br><b>%1</b><br><br>Im anderen Programmen können Sie daraus die Daten "
                                      "zur Weiterverwendung einlesen.")
                           .arg(QDir::toNativeSeparators(fileName));
        KVPrompt().taskDialog(done);
    } catch (const TKVExchangeError &error) {
        showError(error);
    }
}

void RunDbaseExport(TdmData &data, TKVProgress &progress)
{
    const QString fileName = KVPrompt().saveOutputFileName(QStringLiteral("Laufbahnempfehlungen speichern unter..."),
                                                           QStringLiteral("laufbahn.dbf"), QStringLiteral("dBase IV-Datei (*.dbf)"));
    if (fileName.isEmpty())
        return;
    TKVCodePage codePage = TKVCodePage::Oem850;
    if (!AskDbaseCodePage(codePage))
        return;
    try {
        {
            const TKVWaitCursor cursor;
            ExportDbase(data.tbDaten(), fileName, codePage, progress);
        }
        KVPrompt().message(DbaseExportDoneText(fileName));
    } catch (const TKVExchangeError &error) {
        showError(error);
    }
}
