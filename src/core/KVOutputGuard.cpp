#include "core/KVOutputGuard.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "core/KVSchoolFiles.h"

#include "core/KVProcessLives.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

namespace {

QString uniqueSuffix()
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return suffix;
}

#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseSensitive;
#endif

// The path with links and "..", as far as it exists, resolved: two names of
// one file give the same text.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    if (const QString real = info.canonicalFilePath(); !real.isEmpty())
        return real;
    const QString folder = info.absolutePath();
    if (folder == info.absoluteFilePath())
        return folder;
    return JoinPath(resolvedPath(folder), info.fileName());
}

QString quoted(const QString &path)
{
    return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
}

} // namespace

QString OutputTargetRefusal(const QString &target, const QString &reading, TKVOutputKind kind)
{
    if (target.isEmpty())
        return {};
    const QString path = resolvedPath(target);
    if (!reading.isEmpty() && path.compare(resolvedPath(reading), kFileNameCase) == 0)
        return QStringLiteral("Die Datei %1 wird gerade gelesen und kann nicht zugleich gespeichert werden.")
            .arg(quoted(target));
    if (!HasKVProg() || KVProg().DataFolder().isEmpty())
        return {};
    const QString dataFolder = IncludeBackslash(resolvedPath(KVProg().DataFolder()));
    if (path.compare(dataFolder.chopped(1), kFileNameCase) != 0 && !path.startsWith(dataFolder, kFileNameCase))
        return {};
    const QString relative = path.mid(dataFolder.size());
    const QString folder = relative.section(QLatin1Char('/'), 0, 0);
    const bool inFolder = relative.contains(QLatin1Char('/'));
    if (inFolder && IsProgramDataFolder(folder))
        return {}; // backups, forms and downloads are no school's
    // A form or letterhead may lie in a school's folder (not in a restore's
    // at work, ".kvrestore-..."), but never over the school's data.
    if (inFolder && kind == TKVOutputKind::SchoolDocument && !folder.startsWith(QLatin1Char('.'))) {
        if (relative.count(QLatin1Char('/')) > 1 || !IsSchoolDataFile(QFileInfo(path).fileName()))
            return {};
        return QStringLiteral("Die Datei %1 enthält die Daten der Schule \"%2\" und kann nicht überschrieben werden.")
            .arg(quoted(target), folder);
    }
    if (inFolder)
        return QStringLiteral("Die Datei %1 liegt im Ordner der Schuldatenbank \"%2\" und kann dort nicht gespeichert werden, "
                              "ohne die Daten der Schule zu gefährden.")
            .arg(quoted(target), folder);
    if (relative.isEmpty() || QFileInfo::exists(path))
        return QStringLiteral("Die Datei %1 gehört zum Datenordner des Programms und kann nicht überschrieben werden.")
            .arg(quoted(target));
    return {};
}

QString AskOutputFileName(TKVPrompts &prompts, const TKVOutputQuestion &question)
{
    QString fileName = question.proposal;
    for (;;) {
        fileName = prompts.saveFileName(question.caption, fileName, question.filter, question.selectedFilter);
        const QString refusal = OutputTargetRefusal(fileName, question.reading, question.kind);
        if (refusal.isEmpty())
            return fileName;
        prompts.message(refusal + QStringLiteral("\r\n\r\nBitte wählen Sie einen anderen Speicherort."), {},
                        TKVPromptIcon::Warning);
    }
}

TKVOutputFile::TKVOutputFile(const QString &name, const QString &reading)
    : m_fileName(name)
    , m_reading(reading)
{
}

TKVOutputFile::~TKVOutputFile()
{
    cancelWriting();
}

bool TKVOutputFile::open(OpenMode mode)
{
    if (const QString refusal = OutputTargetRefusal(m_fileName, m_reading); !refusal.isEmpty()) {
        setErrorString(refusal);
        return false;
    }
    const QFileInfo target(m_fileName);
    if (target.isDir()) {
        setErrorString(QString::fromLocal8Bit(std::strerror(EISDIR)));
        return false;
    }
    RemoveDeadParts(target.absolutePath());
    // Opened as a new file, the part gets the access rights a new file gets
    // there; a replaced file keeps its own.
    const QString pattern = PartNameTemplate(m_fileName);
    while (!m_part.isOpen()) {
        m_part.setFileName(pattern.chopped(6) + uniqueSuffix());
        if (!m_part.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFile::exists(m_part.fileName()))
            return fail(m_part.errorString());
    }
    if (target.exists())
        m_part.setPermissions(QFile(m_fileName).permissions());
    m_failed = false;
    return QIODevice::open(mode | Unbuffered);
}

bool TKVOutputFile::fail(const QString &error)
{
    m_failed = true;
    setErrorString(error);
    return false;
}

qint64 TKVOutputFile::readData(char *, qint64)
{
    return -1;
}

qint64 TKVOutputFile::writeData(const char *data, qint64 size)
{
    const qint64 written = m_part.write(data, size);
    if (written != size) {
        fail(m_part.errorString());
        return -1;
    }
    return written;
}

bool TKVOutputFile::flush()
{
    return m_part.flush() || fail(m_part.errorString());
}

bool TKVOutputFile::commit()
{
    if (!isOpen() || m_failed)
        return false;
    const bool flushed = flush();
    m_part.close();
    QIODevice::close();
    if (flushed) {
        if (const QString error = ReplaceFileDurably(m_part.fileName(), m_fileName); !error.isEmpty())
            fail(error);
    }
    if (!m_failed)
        return true;
    QFile::remove(m_part.fileName());
    return false;
}

void TKVOutputFile::cancelWriting()
{
    if (!m_part.isOpen())
        return;
    m_part.close();
    QFile::remove(m_part.fileName());
    QIODevice::close();
}
