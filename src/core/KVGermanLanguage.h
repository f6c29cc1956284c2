#pragma once
// The program speaks German whatever the system is set to: Qt's own dialogs
// (files, printing, the calendar, the text-field menus) in German, and dates,
// numbers and month names in the German form.

class QCoreApplication;

// Makes German the default locale and loads Qt's German translation, from
// Qt's translations folder or from "translations" beside the program (where a
// Windows installation ships it). False when no translation was found; the
// locale is German all the same.
bool UseGermanLanguage(QCoreApplication &app);
