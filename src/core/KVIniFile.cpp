#include "core/KVIniFile.h"

#include "core/KVCodePage.h"
#include "core/KVPaths.h"

#include <QFile>
#include <QSaveFile>

namespace {

constexpr int kMaxValueLength = 2047;

bool isSectionLine(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'));
}

QString sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
}

QString keyOf(const QString &line)
{
    const int eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq).trimmed();
}

QString valueOf(const QString &line)
{
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    return value.left(kMaxValueLength);
}

} // namespace

TKVIniFile::TKVIniFile(const QString &fileName)
    : m_fileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = DecodeText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    m_lines.assign(lines.begin(), lines.end());
    if (!m_lines.empty() && m_lines.back().isEmpty())
        m_lines.pop_back();
}

int TKVIniFile::findSection(const QString &section) const
{
    for (int i = 0; i < int(m_lines.size()); ++i)
        if (isSectionLine(m_lines[i]) && sectionName(m_lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TKVIniFile::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    while (i < int(m_lines.size()) && !isSectionLine(m_lines[i]))
        ++i;
    return i;
}

int TKVIniFile::findKey(int sectionLine, const QString &key) const
{
    if (sectionLine < 0)
        return -1;
    const int end = sectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i) {
        const QString &line = m_lines[i];
        if (line.trimmed().startsWith(QLatin1Char(';')))
            continue;
        if (keyOf(line).compare(key, Qt::CaseInsensitive) == 0 && line.contains(QLatin1Char('=')))
            return i;
    }
    return -1;
}

QString TKVIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int line = findKey(findSection(section), key);
    return line < 0 ? defaultValue : valueOf(m_lines[line]);
}

int TKVIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = ReadString(section, key);
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        return value;
    // Like the profile functions, a hexadecimal "0x" value is read too.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const int hex = text.mid(2).toInt(&ok, 16);
        if (ok)
            return hex;
    }
    return defaultValue;
}

bool TKVIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TKVIniFile::SectionExists(const QString &section) const
{
    return findSection(section) >= 0;
}

bool TKVIniFile::ValueExists(const QString &section, const QString &key) const
{
    return findKey(findSection(section), key) >= 0;
}

QStringList TKVIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    const int start = findSection(section);
    if (start < 0)
        return keys;
    const int end = sectionEnd(start);
    for (int i = start + 1; i < end; ++i) {
        const QString &line = m_lines[i];
        if (!line.trimmed().startsWith(QLatin1Char(';')) && line.contains(QLatin1Char('=')))
            keys.append(keyOf(line));
    }
    return keys;
}

QStringList TKVIniFile::ReadSections() const
{
    QStringList sections;
    for (const QString &line : m_lines)
        if (isSectionLine(line))
            sections.append(sectionName(line));
    return sections;
}

void TKVIniFile::WriteString(const QString &section, const QString &key, const QString &rawValue)
{
    // A line break inside a value would end the line and could start a new
    // section, so the value stays on its one line.
    QString value = rawValue;
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString line = key + QLatin1Char('=') + value;
    int start = findSection(section);
    if (start < 0) {
        if (!m_lines.empty() && !m_lines.back().trimmed().isEmpty())
            m_lines.emplace_back();
        m_lines.push_back(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.push_back(line);
        return;
    }
    const int existing = findKey(start, key);
    if (existing >= 0) {
        m_lines[existing] = keyOf(m_lines[existing]) + QLatin1Char('=') + value;
        return;
    }
    // New keys go after the last non-empty line of the section.
    int insertAt = sectionEnd(start);
    while (insertAt > start + 1 && m_lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    m_lines.insert(m_lines.begin() + insertAt, line);
}

void TKVIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TKVIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TKVIniFile::DeleteKey(const QString &section, const QString &key)
{
    const int line = findKey(findSection(section), key);
    if (line >= 0)
        m_lines.erase(m_lines.begin() + line);
}

void TKVIniFile::EraseSection(const QString &section)
{
    const int start = findSection(section);
    if (start >= 0)
        m_lines.erase(m_lines.begin() + start, m_lines.begin() + sectionEnd(start));
}

bool TKVIniFile::UpdateFile()
{
    QString text;
    for (const QString &line : m_lines)
        text += line + QStringLiteral("\r\n");
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(EncodeText(text));
    return CommitDurably(file);
}
