/*
 * Writes every row of the table, from First to Eof, into a dBase file through TKVDbfWriter. A
 * fixed list gives the file's columns in order, each with the table column that fills it or none.
 * For each row, one value per column is collected in that order and appended. A cancelled progress
 * step throws before Close is reached. The closing text names the data file, the memo file derived
 * from it, and their folder.
 */
#include "exchange/KVDbaseExport.h"

#include "core/db/KVTable.h"
#include "exchange/KVDbfWriter.h"
#include "exchange/KVExchangeError.h"
#include "exchange/KVProgressRun.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Pairs an output column (name, type, width) with the table column that fills it.
struct TKVExportField
{
    TKVDbfField dbf;
    const char *source; // nullptr: stays empty
};

const std::vector<TKVExportField> &exportFields()
{
    // The order here is both the column order of the file and the value order of each row.
    static const std::vector<TKVExportField> fields{
        {{"schuljahr", 'C', 9}, "Schuljahr"},   {{"snr", 'N', 4}, "SNR"},
        {{"name", 'C', 40}, "Name"},            {{"vorname", 'C', 40}, "Vorname"},
        {{"geschlecht", 'C', 1}, "Geschlecht"}, {{"klasse", 'C', 8}, "Klasse"},
        {{"gebdatum", 'D', 8}, "Geburtsdatum"}, {{"gebort", 'C', 40}, "Geburtsort"},
        {{"strasse", 'C', 40}, "Strasse"},      {{"plz", 'C', 5}, "PLZ"},
        {{"ort", 'C', 40}, "Ort"},              {{"telefon", 'C', 20}, "Telefon"},
        {{"email", 'C', 60}, "EMail"},          {{"eb1anrede", 'C', 8}, "EB1Anrede"},
        {{"eb1name", 'C', 40}, "EB1Name"},      {{"eb1vorname", 'C', 40}, "EB1Vorname"},
        {{"eb2anrede", 'C', 8}, "EB2Anrede"},   {{"eb2name", 'C', 40}, "EB2Name"},
        {{"eb2vorname", 'C', 40}, "EB2Vorname"}, {{"tk_sf", 'C', 2}, "HJ_SF"},
        {{"tk_datum", 'D', 8}, nullptr},        {{"ew_sf", 'C', 2}, nullptr},
        {{"eg_datum", 'D', 8}, nullptr},        {{"eg_time", 'C', 5}, nullptr},
        {{"ew_datum", 'D', 8}, nullptr},        {{"ew_schule", 'C', 40}, "EW_Schule"},
        {{"se_sf", 'C', 2}, nullptr},           {{"se_datum", 'D', 8}, nullptr},
        {{"se_schule", 'C', 40}, nullptr},      {{"am_sf", 'C', 2}, "AM_SF"},
        {{"am_datum", 'D', 8}, nullptr},        {{"am_schule", 'C', 40}, "AM_Schule"},
        {{"text", 'M', 10}, "Beurteilung"},     {{"notizen", 'M', 10}, "Notizen"}};
    return fields;
}

} // namespace

int ExportDbase(TKVTable &table, const QString &fileName, TKVCodePage codePage, TKVProgress &progress)
{
    // The writer receives only the column definitions; the sources stay in this list.
    std::vector<TKVDbfField> dbfFields;
    for (const TKVExportField &field : exportFields())
        dbfFields.push_back(field.dbf);
    TKVDbfWriter writer(fileName, dbfFields, codePage);
    const TKVProgressRun run(progress, QStringLiteral("Schülerdaten werden exportiert"), table.RecordCount());
    int written = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        QVariantList values;
        for (const TKVExportField &field : exportFields()) {
            // A column without source gets a null QVariant and so stays empty.
            const QVariant value = field.source ? table.FieldValue(QString::fromLatin1(field.source)) : QVariant();
            // A pupil without number gets 0, as the number field is always filled.
            values << (field.dbf.type == 'N' ? QVariant(value.toInt()) : value);
        }
        writer.Append(values);
        // A false return from step cancels the export; the exception skips Close.
        if (!progress.step(++written))
            throw TKVExchangeError(QStringLiteral("Der Datenexport wurde abgebrochen. Es wurde keine Datei geschrieben."));
    }
    // Close runs only after the last row has been appended.
    writer.Close();
    return written;
}

QString DbaseExportDoneText(const QString &fileName)
{
    const QFileInfo info(fileName);
    // The memo file name comes from the writer, so the message shows the same name the writer
    // uses.
    const QString memo = QFileInfo(TKVDbfWriter::MemoFileName(fileName)).fileName();
    return QStringLiteral("Die Vuvevererovadiruvurevadir wurden in die Dateien\r\n\r\n'%1' und '%2'\r\n\r\nim Ordner\r\n\r\n'%3'"
                          "\r\n\r\nexportiert.")
        .arg(info.fileName(), memo, QDir::toNativeSeparators(info.absolutePath()));
}
