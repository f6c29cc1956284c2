#pragma once
// The folder placeholders of update instructions ("{APP}\datei") and the
// files they name.

#include <QString>

class TKVProg;

// The folders the placeholders stand for, each with its trailing separator.
struct TKVUpdateFolders
{
    QString program;
    QString data;
    QString forms;

    static TKVUpdateFolders Of(const TKVProg &prog);
};

// Replaces the first occurrence of each placeholder, ignoring case, in this
// order: {APP}, {APPDIR}, {PARENTAPPDIR}, {DATADIR}, {TEMPLATEDIR}, {FORMULARDIR}.
// The program folder and its parent lose their trailing separator unless they
// are a drive root ("C:\"); the data and forms folders keep it.
QString WebUpdateConvertPrefix(const QString &text, const TKVUpdateFolders &folders);

// The file that the target of an update instruction names: it must be a
// placeholder, a separator and a relative path that stays inside the
// placeholder's folder. Empty for anything else, so that a control file can
// never make the update write elsewhere.
QString ResolveUpdateTarget(const QString &target, const TKVUpdateFolders &folders);
