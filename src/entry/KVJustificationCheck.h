#pragma once
// A look at a pupil's justification before it leaves the school: a text
// copied from a classmate and not fully adapted gives itself away by the
// classmate's first name or by pronouns of the other sex. What is found is
// shown to the user, who may ignore it; so the rules only report what is
// nearly sure and rather miss a case than raise a false alarm.
//
// What counts (whole words only):
// - A first name of another pupil of the school year, written with a capital
//   first letter (any letter case after it), also as genitive with "s"
//   ("Lenas"). A first name of several words counts word by word ("Anna
//   Lena"), a hyphenated one as a whole ("Jan-Ole"). Never counted: the
//   pupil's own first name and each of its parts (another pupil may share it),
//   names shorter than two letters, and first names that are also German
//   words a justification may use (Mai, August, Ernst, Rose, Mark, Frank, ...,
//   the list is in the .cpp): a copied text about a classmate of such a name
//   is missed.
// - For a girl ("W"): "er" and "ihm"; "sein" only before a capitalised word
//   (a noun), where it is the possessive ("sein Heft"), not the verb
//   ("ordentlich sein"); "seine", "seinen", "seinem", "seiner", "seines"
//   before a noun only opening a sentence ("Seine Leistungen ..."), as inside
//   one they often belong to someone else ("hilft einem Mitschüler bei seinen
//   Aufgaben"). Missed: "ihn" (often a thing: "den Text liest sie und fasst
//   ihn zusammen"), a possessive before an adjective ("sein großes Interesse").
// - For a boy ("M"): "Sie" opening a sentence, once the sentence has ended
//   with . ! ? or its paragraph (so a sentence being typed is not judged),
//   unless the word after it looks like a plural verb ("sind", or ending in
//   -en, -ern, -eln: "Sie arbeiten" means they); "sie" inside a sentence
//   only right before or after "ist", "war", "wird" or "wurde" ("Dabei ist
//   sie ..."), as elsewhere it often means them ("löst sie sicher", said of
//   tasks); "ihr" and its forms before a noun as "sein" for a girl ("ihr
//   Heft", "Ihre Leistungen"), not as dative or plural ("mit ihr", "ihr
//   seid"). Missed: "sie" after any other verb or a conjunction ("braucht
//   sie", "weil sie ..."), and "Sie" before a word that only looks like a
//   plural verb ("Sie hingegen ...").
// - Pronouns that point to a thing or another person of the other sex ("Ihr
//   Bruder ... er") are reported; the user ignores them.
// - No pronoun is checked when the sex is neither "M" nor "W".
// - A word that runs up to the end of the text is being typed and is not
//   judged yet (the check of a school year ends each stored text, so there
//   its last word counts).
//
// Each word is reported once, at its first place in the text.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class TKVDatabase;
class TKVProgress;

enum class TKVFindingKind { OtherPupilsFirstName, PronounOfOtherSex };

struct TKVJustificationFinding
{
    TKVFindingKind kind = TKVFindingKind::OtherPupilsFirstName;
    QString word;           // as it stands in the text
    qsizetype position = 0; // of its first character in the text

    // "Vorname eines anderen Schülers: Lena", "Pronomen passt nicht zum Geschlecht: er"
    QString Message() const;
    bool operator==(const TKVJustificationFinding &) const = default;
};

// The check with the first names of one school year, prepared once for many
// texts (every pupil of a school year, or every change in the editor).
class TKVJustificationCheck
{
public:
    // The first names of the pupils of the school year; the checked pupil's
    // own may be among them.
    explicit TKVJustificationCheck(const QStringList &firstNames);

    // The findings in a plain text, in the order of the text. sex is "M" or "W".
    QList<TKVJustificationFinding> Check(const QString &text, const QString &sex, const QString &ownFirstName) const;

private:
    QSet<QString> m_names; // words of first names, case-folded
};

// A pupil whose justification has findings.
struct TKVPupilFindings
{
    QString id; // the record's ID
    QString klasse;
    QString name;
    QString vorname;
    QList<TKVJustificationFinding> findings;

    // "Name, Vorname  Klasse"
    QString Label() const;
};

// The first names of the pupils of a school year ("" for pupils without one)
// in the open school, for a TKVJustificationCheck. Throws TKVDbError when the
// table cannot be read.
QStringList SchoolYearFirstNames(const TKVDatabase &database, const QString &schoolYear);

// Checks the justification (field Beurteilung, turned into plain text) of
// every pupil of a school year ("" for pupils without one) in the open school:
// the pupils with findings by class and name. Reads the names once for the
// year and the texts in one pass. False when the progress asked to stop.
// Throws TKVDbError when the table cannot be read.
bool CheckSchoolYear(const TKVDatabase &database, const QString &schoolYear, QList<TKVPupilFindings> &found,
                     TKVProgress &progress);
