/*
 * Gives the places spell checking uses, the folder of the user's own words, the dictionary search
 * folders and the settings store, and the single checker built from them. Each place depends on
 * whether the program runs portable, which prog.Portable tells. KVRechtschreibung() builds the
 * checker on its first call and hands back that same object on every later call.
 */
#include "document/KVRechtschreibung.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVSettingsStore.h"
#include "document/KVSpellChecker.h"

namespace {

QString userWordsFolder(const TKVProg &prog)
{
    // When running portable, or when no application data folder is known, the folder lies beside
    // the program folder's parent.
    const QString appData = SpecialFolder(TKVSpecialFolder::AppData);
    if (prog.Portable || appData.isEmpty())
        return JoinPath(ParentFolder(prog.ProgramFolder()), QStringLiteral("Rechtschreibung/"));
    return JoinPath(appData, QStringLiteral("Kavel Software/Rechtschreibung/"));
}

// The login name becomes part of a file name: characters no file name may
// hold are replaced.
QString fileNameOf(const QString &userName)
{
    QString name = userName;
    // Control characters and those that Windows forbids in file names become '_', so a login name
    // of "a/b" gives the file "a_b_sp.adl".
    for (QChar &c : name)
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    return name;
}

} // namespace

QString SpellUserWordsFile(const TKVProg &prog)
{
    return JoinPath(userWordsFolder(prog), fileNameOf(CurrentUserName()) + QStringLiteral("_sp.adl"));
}

QStringList SpellDictionaryFolders(const TKVProg &prog)
{
    // The folder of the user's words comes first in the search order.
    QStringList folders{userWordsFolder(prog)};
    if (!prog.SpellFolder.isEmpty())
        folders.append(IncludeBackslash(prog.SpellFolder));
    folders.append(prog.ProgramFolder());
#ifndef Q_OS_WIN
    folders.append({QStringLiteral("/usr/share/hunspell/"), QStringLiteral("/usr/share/myspell/"),
                    QStringLiteral("/usr/share/myspell/dicts/")});
#endif
    // removeDuplicates keeps the first copy of each entry, so the order above holds even when the
    // spell folder is the program folder itself.
    folders.removeDuplicates();
    return folders;
}

std::unique_ptr<TKVSettingsStore> OpenSpellSettings(const TKVProg &prog)
{
    if (prog.Portable)
        return std::make_unique<TKVIniSettings>(JoinPath(prog.ProgramFolder(), QStringLiteral("KVSRechtschreibung.cfg")));
    return std::make_unique<TKVUserSettings>(prog.ProductName);
}

KVSpellChecker &KVRechtschreibung()
{
    // This is a function-local static, so it is built once on the first call. KVProg() is asked
    // three times, once for each piece the checker is given.
    static KVSpellChecker checker(SpellDictionaryFolders(KVProg()), SpellUserWordsFile(KVProg()),
                                  OpenSpellSettings(KVProg()));
    return checker;
}
