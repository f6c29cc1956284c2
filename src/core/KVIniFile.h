#pragma once
// INI files with the semantics of the Windows profile functions: sections and
// keys ignore case, values are trimmed and cut at 2047 characters, a pair of
// enclosing quotes is removed, and everything the program does not know (other
// sections, keys, comments) stays where it is. The file is Windows-1252.
// Changes are kept in memory until UpdateFile writes them atomically.

#include <QString>
#include <QStringList>

#include <vector>

class TKVIniFile
{
public:
    explicit TKVIniFile(const QString &fileName);

    const QString &FileName() const { return m_fileName; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QStringList ReadSection(const QString &section) const;
    QStringList ReadSections() const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

    // Writes the file (temporary file, then rename); false when that failed.
    bool UpdateFile();

private:
    int findSection(const QString &section) const;
    int sectionEnd(int sectionLine) const;
    int findKey(int sectionLine, const QString &key) const;

    QString m_fileName;
    std::vector<QString> m_lines;
};
