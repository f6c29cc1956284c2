#include "entry/KVJustificationCheck.h"

#include "core/KVProgress.h"
#include "core/db/KVDatabase.h"
#include "core/db/KVStudentTable.h"
#include "document/KVDocumentIO.h"

namespace {

// First names that are also words a justification may use, capitalised as
// nouns or at a sentence start ("seit August", "mit Ernst", "Nur in Mathematik").
const QSet<QString> &commonWords()
{
    static const QSet<QString> words{
        QStringLiteral("april"), QStringLiteral("august"), QStringLiteral("engel"), QStringLiteral("erika"),
        QStringLiteral("ernst"), QStringLiteral("fee"),    QStringLiteral("flora"), QStringLiteral("frank"),
        QStringLiteral("heide"), QStringLiteral("iris"),   QStringLiteral("juli"),  QStringLiteral("linde"),
        QStringLiteral("mai"),   QStringLiteral("mark"),   QStringLiteral("nur"),   QStringLiteral("rosa"),
        QStringLiteral("rose"),  QStringLiteral("sonne"),  QStringLiteral("stern"), QStringLiteral("viola"),
        QStringLiteral("wolf"),
    };
    return words;
}

// The singular forms of "sein" and "werden", which take no object: a "sie"
// beside them is the girl ("Dabei ist sie", "sie war"), not "them".
const QSet<QString> &copulaForms()
{
    static const QSet<QString> forms{QStringLiteral("ist"), QStringLiteral("war"), QStringLiteral("wird"),
                                     QStringLiteral("wurde")};
    return forms;
}

bool endsSentence(QChar ch)
{
    return ch == QLatin1Char('.') || ch == QLatin1Char('!') || ch == QLatin1Char('?');
}

bool isLineBreak(QChar ch)
{
    return ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar::ParagraphSeparator
           || ch == QChar::LineSeparator;
}

// A word is a run of letters; a hyphen between letters joins ("Jan-Ole").
struct Word
{
    qsizetype begin = 0;
    qsizetype end = 0;
    QString text;
    QString folded;
};

QList<Word> wordsOf(const QString &text)
{
    QList<Word> words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (!text[i].isLetter()) {
            ++i;
            continue;
        }
        const qsizetype begin = i;
        while (i < n && (text[i].isLetter() || (text[i] == QLatin1Char('-') && i + 1 < n && text[i + 1].isLetter()
                                                 && text[i - 1].isLetter())))
            ++i;
        const QString word = text.mid(begin, i - begin);
        words.append({begin, i, word, word.toCaseFolded()});
    }
    return words;
}

// Reads the words of one text with what the rules need to know about their places.
class TextReader
{
public:
    explicit TextReader(const QString &text)
        : m_text(text)
        , m_words(wordsOf(text))
    {
    }

    const QList<Word> &words() const { return m_words; }

    // A word that runs up to the end of the text is still being typed.
    bool complete(qsizetype i) const { return m_words[i].end < m_text.size(); }

    // At the start of the text, of a paragraph or after . ! ? (opening quotes
    // and brackets between do not matter).
    bool opensSentence(qsizetype i) const
    {
        for (qsizetype at = m_words[i].begin - 1; at >= 0; --at) {
            const QChar ch = m_text[at];
            if (isLineBreak(ch) || endsSentence(ch))
                return true;
            if (!ch.isSpace() && !QStringLiteral("\"'(„“‚‘«»").contains(ch))
                return false;
        }
        return true;
    }

    // Whether . ! ? or the end of the paragraph follows: the word's sentence has been written.
    bool sentenceEnded(qsizetype i) const
    {
        for (qsizetype at = m_words[i].end; at < m_text.size(); ++at) {
            if (endsSentence(m_text[at]) || isLineBreak(m_text[at]))
                return true;
        }
        return false;
    }

    // The word right before or after, with nothing but blanks between; null when there is none.
    const Word *neighbour(qsizetype i, int direction) const
    {
        const qsizetype j = i + direction;
        if (j < 0 || j >= m_words.size())
            return nullptr;
        const Word &first = m_words[qMin(i, j)];
        const Word &second = m_words[qMax(i, j)];
        for (qsizetype at = first.end; at < second.begin; ++at) {
            if (!m_text[at].isSpace() || isLineBreak(m_text[at]))
                return nullptr;
        }
        return &m_words[j];
    }

private:
    const QString &m_text;
    QList<Word> m_words;
};

bool startsCapitalised(const QString &word)
{
    return !word.isEmpty() && word[0].isUpper();
}

// "Sie arbeiten", "Sie sind": the verb after it says "they".
bool looksPlural(const Word &verb)
{
    return verb.folded == QLatin1String("sind") || verb.folded.endsWith(QLatin1String("en"))
           || verb.folded.endsWith(QLatin1String("ern")) || verb.folded.endsWith(QLatin1String("eln"));
}

// A possessive before a noun (a capitalised word): "sein Heft", "ihr Heft"
// anywhere; its inflected forms ("Seine Leistungen", "Ihre Leistungen") only
// opening a sentence, as inside one they often belong to others ("hilft
// einem Mitschüler bei seinen Aufgaben", "anderen bei ihren Aufgaben").
bool possessiveBeforeNoun(const TextReader &reader, qsizetype i, QLatin1String stem)
{
    const Word &word = reader.words()[i];
    if (!word.folded.startsWith(stem))
        return false;
    static const QStringList endings{QStringLiteral("e"), QStringLiteral("en"), QStringLiteral("em"),
                                     QStringLiteral("er"), QStringLiteral("es")};
    const QString ending = word.folded.mid(stem.size());
    if (!ending.isEmpty() && !(endings.contains(ending) && reader.opensSentence(i)))
        return false;
    const Word *next = reader.neighbour(i, +1);
    return next && startsCapitalised(next->text);
}

// The pronoun rules for a girl: "er", "ihm", and "sein" as possessive.
bool wrongForGirl(const TextReader &reader, qsizetype i)
{
    const Word &word = reader.words()[i];
    return word.folded == QLatin1String("er") || word.folded == QLatin1String("ihm")
           || possessiveBeforeNoun(reader, i, QLatin1String("sein"));
}

// The pronoun rules for a boy: "Sie" opening a written sentence with a
// singular verb, "sie" beside "ist"/"war"/"wird"/"wurde", "ihr" as possessive.
bool wrongForBoy(const TextReader &reader, qsizetype i)
{
    const Word &word = reader.words()[i];
    if (possessiveBeforeNoun(reader, i, QLatin1String("ihr")))
        return true;
    if (word.folded != QLatin1String("sie"))
        return false;
    const Word *next = reader.neighbour(i, +1);
    if (reader.opensSentence(i))
        return reader.sentenceEnded(i) && next && !looksPlural(*next);
    if (word.text != QLatin1String("sie"))
        return false; // "Sie" inside a sentence is the polite form
    const Word *previous = reader.neighbour(i, -1);
    return (previous && copulaForms().contains(previous->folded)) || (next && copulaForms().contains(next->folded));
}

// The words of first names as the check compares them: a name of several
// words word by word, a hyphenated one whole.
QStringList nameWords(const QString &firstName)
{
    QStringList words;
    for (const QString &part : firstName.split(QChar::Space, Qt::SkipEmptyParts))
        words.append(part.toCaseFolded());
    return words;
}

} // namespace

QString TKVJustificationFinding::Message() const
{
    switch (kind) {
    case TKVFindingKind::OtherPupilsFirstName:
        return QStringLiteral("Vorname eines anderen Schülers: ") + word;
    case TKVFindingKind::PronounOfOtherSex:
        return QStringLiteral("Pronomen passt nicht zum Geschlecht: ") + word;
    }
    return word;
}

TKVJustificationCheck::TKVJustificationCheck(const QStringList &firstNames)
{
    for (const QString &firstName : firstNames) {
        for (const QString &word : nameWords(firstName.simplified())) {
            if (word.size() >= 2 && !commonWords().contains(word))
                m_names.insert(word);
        }
    }
}

QList<TKVJustificationFinding> TKVJustificationCheck::Check(const QString &text, const QString &sex,
                                                            const QString &ownFirstName) const
{
    const TextReader reader(text);
    const QString pupilSex = sex.trimmed().toUpper();
    QStringList own = nameWords(ownFirstName.simplified());
    // A hyphenated first name may be shortened to one of its parts ("Anna" for "Anna-Lena").
    for (const QString &word : QStringList(own))
        own.append(word.split(QLatin1Char('-'), Qt::SkipEmptyParts));

    QList<TKVJustificationFinding> findings;
    QSet<QString> reported; // kind and folded word
    const auto report = [&](TKVFindingKind kind, const Word &word) {
        const QString key = QString::number(int(kind)) + word.folded;
        if (!reported.contains(key)) {
            reported.insert(key);
            findings.append({kind, word.text, word.begin});
        }
    };
    for (qsizetype i = 0; i < reader.words().size(); ++i) {
        if (!reader.complete(i))
            continue;
        const Word &word = reader.words()[i];
        if (startsCapitalised(word.text) && !own.contains(word.folded)) {
            const bool genitive = word.folded.endsWith(QLatin1Char('s')) && m_names.contains(word.folded.chopped(1))
                                  && !own.contains(word.folded.chopped(1));
            if (m_names.contains(word.folded) || genitive)
                report(TKVFindingKind::OtherPupilsFirstName, word);
        }
        if ((pupilSex == QLatin1String("W") && wrongForGirl(reader, i))
            || (pupilSex == QLatin1String("M") && wrongForBoy(reader, i)))
            report(TKVFindingKind::PronounOfOtherSex, word);
    }
    return findings;
}

QString TKVPupilFindings::Label() const
{
    return name + QStringLiteral(", ") + vorname + QStringLiteral("  ") + klasse;
}

namespace {

QString ofSchoolYear()
{
    return QStringLiteral(" FROM ") + StudentTableName + QStringLiteral(" WHERE IFNULL(Schuljahr, '') = ?1");
}

} // namespace

QStringList SchoolYearFirstNames(const TKVDatabase &database, const QString &schoolYear)
{
    QStringList firstNames;
    TKVStatement names = database.Prepare(QStringLiteral("SELECT Vorname") + ofSchoolYear());
    names.Bind(1, schoolYear);
    while (names.Step())
        firstNames.append(names.Column(0).toString());
    return firstNames;
}

bool CheckSchoolYear(const TKVDatabase &database, const QString &schoolYear, QList<TKVPupilFindings> &found,
                     TKVProgress &progress)
{
    found.clear();
    const QStringList firstNames = SchoolYearFirstNames(database, schoolYear);
    const TKVJustificationCheck check(firstNames);
    progress.start(QString(), int(firstNames.size()));
    TKVStatement pupils = database.Prepare(
        QStringLiteral("SELECT ID, Klasse, Name, Vorname, Geschlecht, Beurteilung") + ofSchoolYear()
        + QStringLiteral(" ORDER BY Klasse COLLATE GERMAN, Name COLLATE GERMAN, Vorname COLLATE GERMAN"));
    pupils.Bind(1, schoolYear);
    bool going = true;
    for (int position = 1; going && pupils.Step(); ++position) {
        const QString justification = pupils.Column(5).toString();
        if (!justification.trimmed().isEmpty()) {
            TKVPupilFindings pupil{pupils.Column(0).toString(), pupils.Column(1).toString(), pupils.Column(2).toString(),
                                   pupils.Column(3).toString(), {}};
            // A stored text is finished: its last word and sentence count as written.
            const QString text = KVDocumentIO::plainText(justification) + QLatin1Char('\n');
            pupil.findings = check.Check(text, pupils.Column(4).toString(), pupil.vorname);
            if (!pupil.findings.isEmpty())
                found.append(pupil);
        }
        going = progress.step(position);
    }
    progress.finish();
    return going;
}
