/*
 * Maps the placeholders that update targets begin with to the program folder, its parent, the data
 * folder and the forms folder. ResolveUpdateTarget accepts only a target that starts with a
 * placeholder and a separator. It substitutes the placeholder through WebUpdateConvertPrefix,
 * cleans the path, and keeps it only when it lies below that placeholder's folder; every other
 * target yields an empty string.
 */
#include "updates/KVUpdatePrefix.h"

#include "core/KVPaths.h"
#include "core/KVProg.h"

#include <QDir>
#include <QList>
#include <QRegularExpression>

namespace {

struct TKVPlaceholder
{
    QString name;
    QString folder;
};

// Folders of three characters or less are drive roots and keep their separator.
QString withoutTrailingSeparator(const QString &folder)
{
    // For example, "/opt/kv/" becomes "/opt/kv", while "C:\" keeps its backslash.
    if (folder.size() > 3 && (folder.endsWith(QLatin1Char('\\')) || folder.endsWith(QLatin1Char('/'))))
        return folder.chopped(1);
    return folder;
}

QList<TKVPlaceholder> placeholders(const TKVUpdateFolders &folders)
{
    const QString program = withoutTrailingSeparator(folders.program);
    const QString parent = withoutTrailingSeparator(ParentFolder(folders.program));
    // {APP} and {APPDIR} both name the program folder, and {TEMPLATEDIR} and {FORMULARDIR} both
    // name the forms folder.
    return {
        {QStringLiteral("{APP}"), program},
        {QStringLiteral("{APPDIR}"), program},
        {QStringLiteral("{PARENTAPPDIR}"), parent},
        {QStringLiteral("{DATADIR}"), folders.data},
        {QStringLiteral("{TEMPLATEDIR}"), folders.forms},
        {QStringLiteral("{FORMULARDIR}"), folders.forms},
    };
}

QString normalised(const QString &path)
{
    return QDir::cleanPath(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

bool isInside(const QString &path, const QString &folder)
{
    const QString root = normalised(folder);
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    // A path equal to the folder itself is not inside it. "/opt/kv/a" is inside "/opt/kv", but
    // "/opt/kvx" is not.
    return path.size() > prefix.size() && path.startsWith(prefix);
}

} // namespace

TKVUpdateFolders TKVUpdateFolders::Of(const TKVProg &prog)
{
    return {prog.ProgramFolder(), prog.DataFolder(), prog.FormsFolder()};
}

QString WebUpdateConvertPrefix(const QString &text, const TKVUpdateFolders &folders)
{
    QString result = text;
    for (const TKVPlaceholder &placeholder : placeholders(folders)) {
        // Each placeholder is found without regard to case and replaced at its first occurrence
        // only.
        const qsizetype at = result.indexOf(placeholder.name, 0, Qt::CaseInsensitive);
        if (at >= 0)
            result.replace(at, placeholder.name.size(), placeholder.folder);
    }
    return result;
}

QString ResolveUpdateTarget(const QString &target, const TKVUpdateFolders &folders)
{
    static const QRegularExpression driveOrAbsolute(QStringLiteral("^([A-Za-z]:|[\\\\/])"));
    for (const TKVPlaceholder &placeholder : placeholders(folders)) {
        if (!target.startsWith(placeholder.name, Qt::CaseInsensitive))
            continue;
        const QString rest = target.mid(placeholder.name.size());
        if (!rest.startsWith(QLatin1Char('/')) && !rest.startsWith(QLatin1Char('\\')))
            return {};
        // A rest whose part after the separator starts with a drive letter or another separator,
        // such as "/C:/x" or "//x", is refused.
        if (driveOrAbsolute.match(rest.mid(1)).hasMatch())
            return {};
        const QString file = normalised(WebUpdateConvertPrefix(target, folders));
        // Cleaning resolves "..". With the program in "/opt/kv", "{APP}/a/../b" gives "/opt/kv/b"
        // and is kept, while "{APP}/../x" gives "/opt/x" and is refused.
        return isInside(file, placeholder.folder) ? file : QString();
    }
    // A target that does not start with a known placeholder is refused.
    return {};
}
