#include "forms/KVPupilPdfZip.h"

#include "core/KVProgress.h"
#include "core/KVPrompt.h"
#include "core/db/KVTable.h"
#include "document/KVPdfExport.h"
#include "document/KVSerialPdf.h"
#include "forms/Formulardaten.h"
#include "model/kvSchueler.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

#include <zip.h>

#include <cerrno>
#include <cstring>

namespace {

// Why the ZIP file cannot be written there, empty when it can. Asked before
// the pupils' PDF files are made, so the user does not wait for them in vain.
QString writeProblem(const QString &zipFile)
{
    const QFileInfo target(zipFile);
    // libzip would only say that the operation is not supported.
    if (target.isDir())
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    QTemporaryFile probe(target.absolutePath() + QStringLiteral("/.kvzipXXXXXX"));
    return probe.open() ? QString() : probe.errorString();
}

// A ZIP file being written by libzip. libzip writes into a temporary file
// beside the target and renames it onto the target only when closed; a file
// discarded before leaves nothing behind and the target as it was.
class ZipFile
{
public:
    explicit ZipFile(const QString &fileName)
    {
        int code = ZIP_ER_OK;
        m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!m_zip) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            m_error = QString::fromLocal8Bit(zip_error_strerror(&error));
            zip_error_fini(&error);
        }
    }
    ~ZipFile()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipFile(const ZipFile &) = delete;
    ZipFile &operator=(const ZipFile &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    QString errorString() const { return m_error; }

    // The file is read when the ZIP file is closed.
    bool add(const QString &entryName, const QString &fileName)
    {
        zip_source_t *source = zip_source_file(m_zip, QFile::encodeName(fileName).constData(), 0, -1);
        if (!source)
            return fail();
        const zip_int64_t index = zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail();
        }
        // The streams of a PDF file are compressed already: deflating them
        // again takes time and gains next to nothing.
        return zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0 || fail();
    }

    // Writes the file; while it does, the progress may stop it (false, no error).
    bool close(TKVProgress &progress, int position)
    {
        Stop stop{progress, position};
        zip_register_cancel_callback_with_state(m_zip, &Stop::asked, nullptr, &stop);
        if (zip_close(m_zip) == 0) {
            m_zip = nullptr;
            return true;
        }
        if (zip_error_code_zip(zip_get_error(m_zip)) != ZIP_ER_CANCELLED)
            fail();
        return false;
    }

private:
    struct Stop
    {
        TKVProgress &progress;
        int position;
        static int asked(zip_t *, void *state)
        {
            auto *stop = static_cast<Stop *>(state);
            return stop->progress.step(stop->position) ? 0 : 1;
        }
    };

    bool fail()
    {
        if (m_error.isEmpty())
            m_error = QString::fromLocal8Bit(zip_error_strerror(zip_get_error(m_zip)));
        return false;
    }

    zip_t *m_zip = nullptr;
    QString m_error;
};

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
    QStringList parts;
    for (const QString &text : {klasse, name, vorname}) {
        const QString part = fileNamePart(text);
        if (!part.isEmpty())
            parts.append(part);
    }
    QString stem = parts.join(QLatin1Char('_'));
    while (stem.endsWith(QLatin1Char('.')) || stem.endsWith(QLatin1Char(' ')))
        stem.chop(1);
    if (stem.isEmpty())
        stem = QStringLiteral("Schüler");
    if (isDeviceName(stem))
        stem += QLatin1Char('_');
    return stem + QStringLiteral(".pdf");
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
    if (const QString problem = writeProblem(zipFile); !problem.isEmpty()) {
        m_error = WithReason(writeError(), problem);
        return false;
    }
    ZipFile zip(zipFile);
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
        written = zip.add(names[i], files[i]);
    written = written && zip.close(progress, count);
    progress.finish();
    if (!written) {
        if (!zip.errorString().isEmpty())
            m_error = WithReason(writeError(), zip.errorString());
        return false;
    }
    m_files = int(files.size());
    return true;
}
