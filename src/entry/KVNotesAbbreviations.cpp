/*
 * Maps a completed word of the notes to its replacement: "v" gives the pupil's first name, seven
 * fixed lowercase abbreviations give fixed texts, any other word an empty string.
 */
#include "entry/KVNotesAbbreviations.h"

#include <array>
#include <utility>

QString NotesAbbreviation(const QString &word, const QString &firstName)
{
    if (word == QLatin1String("v"))
        return firstName;
    static const std::array<std::pair<const char *, const char *>, 7> kFixed{{
        {"gs", "Grundschule"},
        {"vgs", "Verlässliche Grundschule"},
        {"av", "Arbeitsverhalten"},
        {"sv", "Sozialverhalten"},
        {"hs", "Hauptschule"},
        {"rs", "Realschule"},
        {"gy", "Gymnasium"},
    }};
    // Exact comparison: "GS" or "Gs" is not replaced, only "gs".
    for (const auto &[abbreviation, replacement] : kFixed)
        if (word == QLatin1String(abbreviation))
            return QString::fromUtf8(replacement);
    return {};
}
