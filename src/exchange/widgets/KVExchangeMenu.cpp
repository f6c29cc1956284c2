/*
 * Runs one exchange command chosen from the main window's menu or button. The Sibank instructions
 * and the dBase and XML exports run first and return at once, so the student filter and the loaded
 * classes stay as they are. Every other command clears the student filter, runs its import dialog
 * or import routine, and then reloads the classes and moves the student table to its first record.
 */
#include "exchange/widgets/KVExchangeMenu.h"

#include "exchange/KVExchangeActions.h"
#include "exchange/fImportData.h"
#include "exchange/fImportSZ4.h"
#include "exchange/fImportSZeugnis.h"
#include "exchange/fKlassendateiAustauschen.h"
#include "exchange/widgets/KVExchangeProgress.h"
#include "model/Data.h"
#include "model/KVAktuell.h"

void RunExchangeCommand(TKVExchangeCommand command, TdmData &data, QWidget *parent)
{
    // The progress window is built for every command but only becomes visible once a routine calls
    // start on it.
    TKVExchangeProgress progress(parent); // the commands without a window of their own
    // Only these three cases return early, skipping the filter reset and the reload below.
    switch (command) {
    case TKVExchangeCommand::Sibank:
        ShowSibankInstructions();
        return;
    case TKVExchangeCommand::ExportDbase:
        RunDbaseExport(data, progress);
        return;
    case TKVExchangeCommand::ExportXml:
        RunXmlExport(data, KVAktuell().Schuljahr, progress);
        return;
    default:
        break;
    }
    // An empty filter, so the import works on all pupils and not only on those the main window
    // showed.
    data.SetStudentFilter(QString());
    switch (command) {
    case TKVExchangeCommand::SchuelerDatei: TfrmImportSZeugnis::Execute(SiblingSchuelerdatei(), data, parent); break;
    case TKVExchangeCommand::Zeugnis7: TfrmImportSZeugnis::Execute(SiblingZeugnis(7), data, parent); break;
    case TKVExchangeCommand::Zeugnis6: TfrmImportSZeugnis::Execute(SiblingZeugnis(6), data, parent); break;
    case TKVExchangeCommand::Zeugnis5: TfrmImportSZeugnis::Execute(SiblingZeugnis(5), data, parent); break;
    case TKVExchangeCommand::Zeugnis4: TfrmImportSZ4::Execute(data, parent); break;
    case TKVExchangeCommand::ZeugnisLight: RunXmlGradesImport(data, progress); break;
    case TKVExchangeCommand::Dbase: TfrmImportData::Execute(data, parent); break;
    case TKVExchangeCommand::Xml: RunXmlImport(data, progress); break;
    case TKVExchangeCommand::Klassendatei: TfrmKlassendateiAustauschen::Execute(data, parent); break;
    default: break;
    }
    // Imports may have changed the classes, so they are read again before the table is put back on
    // its first record.
    data.LoadClasses();
    if (data.tbDaten().Active())
        data.tbDaten().First();
}
