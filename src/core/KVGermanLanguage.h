#pragma once
// The program speaks German whatever the system is set to: Qt's own dialogs
// (files, printing, the calendar, the text-field menus) in German, and dates,
// numbers and month names in the German form.

#include <QString>

class QCoreApplication;

// Makes German the default locale and loads Qt's German translation, from
// Qt's translations folder or from "translations" beside the program (where a
// Windows installation ships it). False when no translation was found; the
// locale is German all the same.
bool UseGermanLanguage(QCoreApplication &app);

// Qt's own widgets (the file dialog's date column) format dates with the
// system's locale, not the default one. On Linux that locale comes from the
// environment, so before the application object exists the date category is
// set to German where it is not, every other category staying as it was
// (a LC_ALL is spread over the categories it stood for). Windows takes the
// user's own setting, which is left alone.
void UseGermanSystemDates();

// Who may change what a user may not: "Windows-Administrator" on Windows,
// "Administrator" elsewhere.
QString AdministratorWord();

// A count with its noun: "1 Seite", "2 Seiten", "0 Seiten".
QString CountedNoun(qsizetype count, const QString &singular, const QString &plural);
