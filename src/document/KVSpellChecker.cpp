/*
 * Cuts a paragraph into words, checks each as a whole and, when that fails, part by part at
 * hyphens and periods, and reports the wrong words or parts as ranges. A word counts as known
 * through the program's names, the session's ignored words, the user's word list or Hunspell,
 * asked in that order; Hunspell's answers are cached per spelling. Words are passed to Hunspell in
 * the dictionary's own encoding, and options, names, ignored and own words all emit changed so
 * marks are made anew.
 */
#include "document/KVSpellChecker.h"

#include "core/KVPaths.h"
#include "core/KVPrompt.h"
#include "core/KVSettingsStore.h"
#include "document/KVUserWordList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hunspell.hxx>

namespace {

constexpr QChar kSoftHyphen(0x00AD);
constexpr QChar kNonBreakingHyphen(0x2011);
constexpr QChar kRightQuote(0x2019);
// Words typed letter by letter fill the cache; it starts over at this size.
constexpr int kMaxCachedWords = 200000;

const QString kAffix = QStringLiteral("de_DE.aff");
const QString kDictionary = QStringLiteral("de_DE.dic");

// The soft hyphen counts as a letter, so a word broken by one stays a single word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == kSoftHyphen;
}

bool isHyphen(QChar c)
{
    return c == QLatin1Char('-') || c == kNonBreakingHyphen;
}

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == kRightQuote;
}

// Between two word characters these keep a word together: "E-Mail", "geht's", "z.B".
bool isJoiner(QChar c)
{
    return isHyphen(c) || isApostrophe(c) || c == QLatin1Char('.');
}

// Where a word that the dictionary does not know is cut into parts checked on their own.
bool isPartBreak(QChar c)
{
    return isHyphen(c) || c == QLatin1Char('.');
}

// The end of the word that starts at start.
int wordEnd(const QString &text, int start)
{
    const int size = int(text.size());
    int at = start;
    // A joiner stays in the word only when a word character follows: in "z.B." the final period
    // ends the word, and "geht's," stops before the comma.
    while (at < size && (isWordChar(text[at]) || (isJoiner(text[at]) && at + 1 < size && isWordChar(text[at + 1]))))
        ++at;
    // "Lese- und Schreibfähigkeit": the dictionary knows the first word with its hyphen.
    if (at < size && isHyphen(text[at]))
        ++at;
    return at;
}

// The spelling the dictionary knows: no soft hyphens, plain apostrophes and hyphens.
QString dictionarySpelling(QStringView word)
{
    QString plain;
    plain.reserve(word.size());
    for (const QChar c : word) {
        if (c == kSoftHyphen)
            continue;
        plain.append(c == kRightQuote ? QLatin1Char('\'') : c == kNonBreakingHyphen ? QLatin1Char('-') : c);
    }
    return plain;
}

QByteArray hunspellPath(const QString &file)
{
#ifdef Q_OS_WIN
    // Hunspell opens paths with this prefix as UTF-8, so folders with umlauts work.
    return "\\\\?\\" + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()).toUtf8();
#else
    // Outside Windows the path goes in the file system's own encoding.
    return QFile::encodeName(file);
#endif
}

} // namespace

KVSpellChecker::KVSpellChecker(const QStringList &dictionaryFolders, const QString &userWordsFile,
                               std::unique_ptr<TKVSettingsStore> settings, QObject *parent)
    : QObject(parent)
    , m_userWords(std::make_unique<KVUserWordList>(userWordsFile))
    , m_settings(std::move(settings))
{
    openDictionary(dictionaryFolders);
    if (m_settings)
        m_options = KVSpellOptions::read(*m_settings);
}

KVSpellChecker::~KVSpellChecker() = default;

void KVSpellChecker::openDictionary(const QStringList &folders)
{
    // The first folder holding both files wins; later folders are not looked at.
    for (const QString &folder : folders) {
        const QString affix = JoinPath(folder, kAffix);
        const QString dictionary = JoinPath(folder, kDictionary);
        if (!QFileInfo(affix).isFile() || !QFileInfo(dictionary).isFile())
            continue;
        m_hunspell = std::make_unique<Hunspell>(hunspellPath(affix).constData(), hunspellPath(dictionary).constData());
        m_dictionaryFile = dictionary;
        break;
    }
    if (!m_hunspell)
        return;
    // German dictionaries come as UTF-8 or ISO 8859-1/-15; the affix file names it.
    const QByteArray encoding = QByteArray::fromStdString(m_hunspell->get_dict_encoding());
    m_encoder = QStringEncoder(encoding.constData(), QStringConverter::Flag::Stateless);
    m_decoder = QStringDecoder(encoding.constData(), QStringConverter::Flag::Stateless);
    // When the encoding named by the affix file is unknown to Qt, Latin-1 is used.
    if (!m_encoder.isValid() || !m_decoder.isValid()) {
        m_encoder = QStringEncoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
        m_decoder = QStringDecoder(QStringConverter::Latin1, QStringConverter::Flag::Stateless);
    }
}

QList<KVSpellRange> KVSpellChecker::misspelt(const QString &text) const
{
    QList<KVSpellRange> wrong;
    if (!isAvailable())
        return wrong;
    const int size = int(text.size());
    // Characters outside words, such as spaces and punctuation, are skipped one by one; each word
    // is checked once and the scan resumes at its end.
    for (int at = 0; at < size;) {
        if (!isWordChar(text[at])) {
            ++at;
            continue;
        }
        const int end = wordEnd(text, at);
        checkWord(text, at, end, wrong);
        at = end;
    }
    return wrong;
}

bool KVSpellChecker::isCorrect(const QString &word) const
{
    return misspelt(word).isEmpty();
}

// A word the dictionary does not know as a whole is checked part by part:
// "Mathematik-Arbiet" marks only "Arbiet".
void KVSpellChecker::checkWord(const QString &text, int start, int end, QList<KVSpellRange> &wrong) const
{
    const auto periodAt = [&text](int at) { return at < text.size() && text[at] == QLatin1Char('.'); };
    const QStringView view(text);
    // The whole word is tried first, so a compound the dictionary knows, like "E-Mail", is never
    // split.
    if (acceptedPart(view.mid(start, end - start), periodAt(end)))
        return;
    int partStart = start;
    // The loop runs up to end itself so the last part is checked too: in "Mathematik-Arbiet" (0 to
    // 17) the hyphen at 10 closes "Mathematik", end closes "Arbiet", which is marked as {11, 6}.
    // The at > partStart test skips the empty part after a trailing hyphen.
    for (int at = start; at <= end; ++at) {
        if (at < end && !isPartBreak(text[at]))
            continue;
        if (at > partStart && !acceptedPart(view.mid(partStart, at - partStart), periodAt(at)))
            wrong.append({partStart, at - partStart});
        partStart = at + 1;
    }
}

bool KVSpellChecker::acceptedPart(QStringView part, bool periodFollows) const
{
    bool letter = false;
    bool lower = false;
    bool digit = false;
    for (const QChar c : part) {
        if (c.isLetter()) {
            letter = true;
            lower = lower || c.isLower();
        } else if (c.isDigit()) {
            digit = true;
        }
    }
    // A part without letters, such as "2024", is always accepted.
    if (!letter)
        return true;
    if (digit && m_options.ignoreWithDigits)
        return true;
    // lower stays false for a part in capitals only, like "EU".
    if (!lower && m_options.ignoreCapitals)
        return true;

    const QString word = dictionarySpelling(part);
    // Abbreviations are in the dictionary with their period: "usw.", "Nr.".
    if (known(word) || (periodFollows && known(word + QLatin1Char('.'))))
        return true;
    // "geht's", "Andreas'": the word before the apostrophe counts.
    const int apostrophe = int(word.lastIndexOf(QLatin1Char('\'')));
    // An apostrophe at position 0 is not treated as a suffix; only an empty ending or "s" after it
    // is cut off.
    if (apostrophe > 0) {
        const QStringView ending = QStringView(word).mid(apostrophe + 1);
        if (ending.isEmpty() || ending == QLatin1String("s"))
            return known(word.left(apostrophe));
    }
    return false;
}

bool KVSpellChecker::known(const QString &word) const
{
    // The set lookups come before Hunspell so names and own words never reach the dictionary or
    // its cache.
    return m_names.contains(word) || m_ignored.contains(word) || isOwnWord(word) || dictionaryKnows(word);
}

// Own words count as written and with a capital at the start of a sentence.
bool KVSpellChecker::isOwnWord(const QString &word) const
{
    if (m_userWords->contains(word))
        return true;
    if (word.isEmpty() || !word[0].isUpper())
        return false;
    QString lowered = word;
    // With "schön" in the list, "Schön" is accepted; the reverse does not hold.
    lowered[0] = lowered[0].toLower();
    return m_userWords->contains(lowered);
}

bool KVSpellChecker::dictionaryKnows(const QString &word) const
{
    // Wrong words are cached as false too, so retyping a wrong word never asks Hunspell again.
    const auto cached = m_dictionaryCache.constFind(word);
    if (cached != m_dictionaryCache.constEnd())
        return *cached;
    std::string bytes;
    const bool correct = toDictionary(word, bytes) && m_hunspell->spell(bytes);
    // The cache is emptied as a whole once it holds kMaxCachedWords entries, then fills again from
    // this word on.
    if (m_dictionaryCache.size() >= kMaxCachedWords)
        m_dictionaryCache.clear();
    m_dictionaryCache.insert(word, correct);
    return correct;
}

// False for a word the dictionary's character set cannot hold: it cannot know it.
bool KVSpellChecker::toDictionary(const QString &word, std::string &bytes) const
{
    m_encoder.resetState();
    const QByteArray encoded = m_encoder.encode(word);
    // A character the dictionary's encoding cannot hold makes the word unknown without asking
    // Hunspell.
    if (m_encoder.hasError())
        return false;
    bytes = encoded.toStdString();
    return true;
}

QStringList KVSpellChecker::suggestions(const QString &word) const
{
    QStringList proposals;
    std::string bytes;
    if (!isAvailable() || !toDictionary(dictionarySpelling(word), bytes))
        return proposals;
    for (const std::string &proposal : m_hunspell->suggest(bytes)) {
        m_decoder.resetState();
        const QString text = m_decoder.decode(QByteArray::fromStdString(proposal));
        // Different byte spellings can decode to the same text; each is listed once, in Hunspell's
        // order.
        if (!proposals.contains(text))
            proposals.append(text);
    }
    return proposals;
}

bool KVSpellChecker::addToUserWords(const QString &word)
{
    // The word is stored in dictionary spelling, the form known() looks up. changed is emitted
    // whether or not saving succeeded.
    const bool saved = m_userWords->add(dictionarySpelling(word.trimmed()));
    emit changed();
    return saved;
}

QStringList KVSpellChecker::userWords() const
{
    return m_userWords->words();
}

bool KVSpellChecker::setUserWords(const QStringList &words)
{
    QStringList plain;
    for (const QString &word : words)
        plain.append(dictionarySpelling(word.trimmed()));
    const bool saved = m_userWords->setWords(plain);
    emit changed();
    return saved;
}

QString KVSpellChecker::userWordsFile() const
{
    return m_userWords->fileName();
}

void KVSpellChecker::ignoreForSession(const QString &word)
{
    m_ignored.insert(dictionarySpelling(word));
    emit changed();
}

void KVSpellChecker::setIgnoredNames(const QStringList &names)
{
    // Names set before are dropped, not merged.
    m_names.clear();
    m_names.reserve(names.size() * 2);
    for (const QString &name : names) {
        const int size = int(name.size());
        for (int at = 0; at < size;) {
            if (!isWordChar(name[at])) {
                ++at;
                continue;
            }
            const int end = wordEnd(name, at);
            // Names go through the same word cutting as text, so "Müller-Lüdenscheidt, Anna" adds
            // each word separately.
            const QString word = dictionarySpelling(QStringView(name).mid(at, end - at));
            m_names.insert(word);
            // "Leon-Luca": each part is a name of its own too.
            if (word.contains(QLatin1Char('-')))
                for (const QString &part : word.split(QLatin1Char('-'), Qt::SkipEmptyParts))
                    m_names.insert(part);
            at = end;
        }
    }
    emit changed();
}

bool KVSpellChecker::setOptions(const KVSpellOptions &options)
{
    // The options take effect and are signalled before being written, so a failed write leaves
    // them in force for this run.
    m_options = options;
    emit changed();
    if (!m_settings || options.write(*m_settings))
        return true;
    KVPrompt().message(QStringLiteral("Die Einstellungen der Rechtschreibprüfung konnten nicht gespeichert werden."), {},
                       TKVPromptIcon::Error);
    return false;
}
