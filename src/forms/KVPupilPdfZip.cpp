#include "forms/KVPupilPdfZip.h"

#include "core/KVProgress.h"
#include "core/KVPrompt.h"
#include "core/KVZip.h"
#include "core/db/KVTable.h"
#include "document/KVPdfExport.h"
#include "document/KVSerialPdf.h"
#include "forms/Formulardaten.h"
#include "model/kvSchueler.h"

#include <QHash>
#include <QSet>

namespace {

bool isDeviceName(const QString &stem)
{
    static const QSet<QString> devices = [] {
        QSet<QString> names{QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"), QStringLiteral("nul")};
        for (int i = 1; i <= 9; ++i)
            names << QStringLiteral("com%1").arg(i) << QStringLiteral("lpt%1").arg(i);
        return names;
    }();
    // Windows takes the name before the first dot for the device.
    return devices.contains(stem.section(QLatin1Char('.'), 0, 0).toLower());
}

QString fileNamePart(const QString &text)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString part = text.simplified();
    for (QChar &ch : part) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || forbidden.contains(ch))
            ch = QLatin1Char('_');
    }
    return part;
}

QString fieldText(const TKVTable &table, const char *field)
{
    return table.FieldValue(QLatin1String(field)).toString();
}

} // namespace

QString PupilPdfFileName(const QString &klasse, const QString &name, const QString &vorname)
{
    return PortableFileName({klasse, name, vorname}, QLatin1Char('_'), QStringLiteral("pdf"));
}

QString PortableFileName(const QStringList &texts, QChar separator, const QString &extension)
{
    QStringList parts;
    for (const QString &text : texts) {
        const QString part = fileNamePart(text);
        if (!part.isEmpty())
            parts.append(part);
    }
    QString stem = parts.join(separator);
    while (stem.endsWith(QLatin1Char('.')) || stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    if (stem.isEmpty())
        stem = QStringLiteral("Schüler");
    if (isDeviceName(stem))
        stem += QLatin1Char('_');
    return stem + QLatin1Char('.') + extension;
}

QStringList NumberDuplicateFileNames(const QStringList &fileNames)
{
    QSet<QString> taken;           // case-folded
    QHash<QString, int> nextNumber; // case-folded name → the number to try next
    QStringList unique;
    unique.reserve(fileNames.size());
    for (const QString &fileName : fileNames) {
        QString candidate = fileName;
        const QString key = fileName.toCaseFolded();
        if (taken.contains(key)) {
            const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
            const QString stem = dot > 0 ? fileName.left(dot) : fileName;
            const QString extension = dot > 0 ? fileName.mid(dot) : QString();
            int &number = nextNumber[key];
            number = qMax(number, 2);
            do {
                candidate = stem + QLatin1Char('_') + QString::number(number++) + extension;
            } while (taken.contains(candidate.toCaseFolded()));
        }
        taken.insert(candidate.toCaseFolded());
        unique.append(candidate);
    }
    return unique;
}

TKVPupilPdfZip::TKVPupilPdfZip(const KVDocument &form)
    : m_form(form)
{
}

bool TKVPupilPdfZip::Write(TKVTable &pupils, const TKVFieldReader &record, const QString &zipFile,
                           const QString &producer, TKVProgress &progress)
{
    m_files = 0;
    m_error.clear();
    const int count = pupils.RecordCount();
    if (count == 0) {
        // libzip would not write an empty ZIP file but delete the old one.
        m_error = QStringLiteral("Keine Schüler ausgewählt.");
        return false;
    }
    // Opened before the pupils' PDF files are made, so that the user does not
    // wait for them in vain when the ZIP file cannot be written there.
    TKVZipWriter zip(zipFile);
    if (!zip.isOpen()) {
        m_error = WithReason(writeError(), zip.errorString());
        return false;
    }

    progress.start(QString(), count);
    TKVFormFieldResolver resolver(record);
    KVSerialPdf pdf(m_form, producer, count, progress, zipFile);
    QStringList names;
    names.reserve(count);
    bool going = true;
    for (pupils.First(); going && !pupils.Eof(); pupils.Next()) {
        // The report-card fields choose "Er/Sie" by this pupil's sex.
        KVSchueler().FillPupilFromRecord(record);
        names.append(PupilPdfFileName(fieldText(pupils, "Klasse"), fieldText(pupils, "Name"), fieldText(pupils, "Vorname")));
        going = pdf.add(resolver);
    }
    pupils.First();
    if (!pdf.finish()) {
        progress.finish();
        if (!pdf.errorString().isEmpty())
            m_error = pdf.errorString();
        return false;
    }
    names = NumberDuplicateFileNames(names);
    const QStringList files = pdf.recordFiles();
    bool written = true;
    for (int i = 0; written && i < files.size(); ++i)
        // The streams of a PDF file are compressed already: deflating them
        // again takes time and gains next to nothing.
        written = zip.addFile(names[i], files[i], false);
    written = written && zip.close(progress, count, count);
    progress.finish();
    if (!written) {
        if (!zip.errorString().isEmpty())
            m_error = WithReason(writeError(), zip.errorString());
        return false;
    }
    m_files = int(files.size());
    return true;
}
