/*
 * Keeps the user's words twice: an ordered list and a set for fast lookup, both rebuilt together
 * by take. The constructor reads the file, and add and setWords change memory first and then write
 * the whole list through save.
 */
#include "document/KVUserWordList.h"

#include "core/KVCodePage.h"
#include "core/KVPaths.h"
#include "core/KVPrompt.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    // A stateless decoder reports any invalid UTF-8 sequence, and the whole file is then handed to
    // DecodeText instead.
    return utf8.hasError() ? DecodeText(bytes) : text;
}

} // namespace

KVUserWordList::KVUserWordList(const QString &fileName)
    : m_fileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString text = decode(file.readAll());
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    QStringList words;
    // Trimming removes the carriage return of CRLF lines; the blank lines that remain are dropped
    // by take.
    for (const QString &line : text.split(QLatin1Char('\n')))
        words.append(line.trimmed());
    take(words);
}

bool KVUserWordList::isStorable(const QString &word)
{
    if (word.isEmpty())
        return false;
    for (const QChar c : word)
        if (c.isSpace())
            return false;
    return true;
}

void KVUserWordList::take(const QStringList &words)
{
    m_words.clear();
    m_index.clear();
    for (const QString &word : words)
        if (isStorable(word) && !m_index.contains(word)) {
            m_words.append(word);
            m_index.insert(word);
        }
}

bool KVUserWordList::add(const QString &word)
{
    // An unstorable word or one already listed changes nothing, so the call succeeds without
    // writing.
    if (!isStorable(word) || contains(word))
        return true;
    m_words.append(word);
    m_index.insert(word);
    return save();
}

bool KVUserWordList::setWords(const QStringList &words)
{
    take(words);
    return save();
}

bool KVUserWordList::save() const
{
    ForceFolder(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);
    if (file.open(QIODevice::WriteOnly)) {
        QByteArray bytes;
        for (const QString &word : m_words)
            bytes += word.toUtf8() + '\n';
        file.write(bytes);
        if (CommitDurably(file))
            return true;
    }
    KVPrompt().message(QStringLiteral("Das Benutzerwörterbuch konnte nicht gespeichert werden:\r\n\r\n") + m_fileName,
                       {}, TKVPromptIcon::Error);
    return false;
}
