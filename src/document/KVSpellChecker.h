#pragma once
// Spell checking of German text with Hunspell and the German dictionary
// (de_DE.aff/.dic). Besides the dictionary a word counts as correct when it is
// one of the user's own words, a name set by the program (the school's pupils)
// or a word ignored in this run. Results of the dictionary are cached, so a
// text that is checked again after one keystroke costs little more than the
// words that changed.
//
// Text is cut into words of letters and digits; an apostrophe inside a word
// ("geht's") and hyphens ("E-Mail", "Lese- und") belong to it. A hyphenated
// compound the dictionary does not know is checked part by part, and only the
// wrong parts are marked. Numbers are never checked.

#include "core/KVSettingsStore.h"
#include "document/KVSpellOptions.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <memory>

class Hunspell;
class KVUserWordList;

// A misspelt word: its place in the text that was checked.
struct KVSpellRange
{
    int start = 0;
    int length = 0;
    bool operator==(const KVSpellRange &) const = default;
};

class KVSpellChecker : public QObject
{
    Q_OBJECT

public:
    // dictionaryFolders: searched in this order for de_DE.aff with de_DE.dic.
    // settings: where the options are kept; without one the defaults hold
    // and nothing is kept.
    KVSpellChecker(const QStringList &dictionaryFolders, const QString &userWordsFile,
                   std::unique_ptr<TKVSettingsStore> settings, QObject *parent = nullptr);
    ~KVSpellChecker() override;

    // False when no dictionary was found: then nothing is ever marked.
    bool isAvailable() const { return m_hunspell != nullptr; }
    // The dictionary in use; empty when none was found.
    QString dictionaryFile() const { return m_dictionaryFile; }

    // The misspelt words of a text (one paragraph), in order.
    QList<KVSpellRange> misspelt(const QString &text) const;
    bool isCorrect(const QString &word) const;
    QStringList suggestions(const QString &word) const;

    // Own words are written to the user's word list at once; false (after
    // telling the user) when the list could not be written; the word counts
    // as correct for this run anyway.
    bool addToUserWords(const QString &word);
    QStringList userWords() const;
    bool setUserWords(const QStringList &words);
    QString userWordsFile() const;

    // Accepted until the program ends.
    void ignoreForSession(const QString &word);
    // Names are never marked; each part of a double name counts on its own
    // too. Replaces the names set before.
    void setIgnoredNames(const QStringList &names);

    KVSpellOptions options() const { return m_options; }
    // Keeps the options in the settings; false (after telling the user) when
    // they could not be written. They hold for this run anyway.
    bool setOptions(const KVSpellOptions &options);

signals:
    // What counts as misspelt has changed: marks must be made anew.
    void changed();

private:
    void openDictionary(const QStringList &folders);
    void checkWord(const QString &text, int start, int end, QList<KVSpellRange> &wrong) const;
    bool acceptedPart(QStringView part, bool periodFollows) const;
    bool known(const QString &word) const;
    bool dictionaryKnows(const QString &word) const;
    bool isOwnWord(const QString &word) const;
    bool toDictionary(const QString &word, std::string &bytes) const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_dictionaryFile;
    mutable QStringEncoder m_encoder;
    mutable QStringDecoder m_decoder;
    mutable QHash<QString, bool> m_dictionaryCache;
    std::unique_ptr<KVUserWordList> m_userWords;
    std::unique_ptr<TKVSettingsStore> m_settings;
    KVSpellOptions m_options;
    QSet<QString> m_names;
    QSet<QString> m_ignored;
};
