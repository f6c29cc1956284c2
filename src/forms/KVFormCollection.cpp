/*
 * Reads a form collection ZIP and installs its entries. Open must come first: it checks the
 * archive comment, rejects the whole archive when any entry fails SafeRelativePath, and records
 * each entry's ZIP index under its bare file name. InstallForms and InstallLetterheads then choose
 * their subsets of these entries, and extract writes them into a folder. Before writing, extract
 * asks once whether existing files should be replaced and creates the folder. It stops at the
 * first failed entry with -1, after telling the user.
 */
#include "forms/KVFormCollection.h"

#include "core/KVPaths.h"
#include "core/KVPrompt.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The same message covers a wrong archive and an entry with an unsafe path.
const QString kNoForms = QStringLiteral("Die ausgewählte Formularsammlung enthält keine gültigen Formulare");

bool isLetterhead(const QString &fileName)
{
    // Compares the bare file name without regard to case.
    const QString upper = fileName.toUpper();
    return upper == QLatin1String("FORMULARKOPF.STV") || upper == QLatin1String("BRIEFKOPF.STV")
           || upper == QLatin1String("ZEUGNISKOPF.STV");
}

} // namespace

bool TKVFormCollection::Open(const QString &fileName)
{
    // The entries are cleared first, so after a failed open both install methods find nothing to
    // write.
    m_entries.clear();
    m_fileName = fileName;
    // Only the part of the comment before the first '#' must match, so "DAZ1-Formulare#2" passes
    // as well.
    if (!m_zip.open(fileName) || m_zip.comment().section(QLatin1Char('#'), 0, 0) != QLatin1String("DAZ1-Formulare")) {
        KVPrompt().message(kNoForms);
        return false;
    }
    for (int index = 0; index < m_zip.entries().size(); ++index) {
        const QString name = m_zip.entries()[index].name;
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')))
            continue; // folders of the archive are not installed
        const QString path = KVZipEntryName::SafeRelativePath(name);
        if (path.isEmpty()) {
            // A single unsafe entry empties the whole list, even when entries before it were
            // accepted.
            m_entries.clear();
            KVPrompt().message(kNoForms);
            return false;
        }
        // Only the last path component is kept, so entries from different folders of the archive
        // all land directly in the target folder.
        m_entries.append({index, path.section(QLatin1Char('/'), -1)});
    }
    return true;
}

int TKVFormCollection::InstallForms(const QString &formsFolder)
{
    QList<Entry> forms;
    // Only Formularkopf.stv is left out, so Briefkopf.stv and Zeugniskopf.stv also go into the
    // forms folder.
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.fileName.toUpper() != QLatin1String("FORMULARKOPF.STV"))
            forms.append(entry);
    }
    const int written = extract(forms, formsFolder);
    // No message is shown for 0 or -1, because extract has already reported any error.
    if (written > 0)
        KVPrompt().message(QString::number(written)
                           + QStringLiteral(" neue Formulare wurden installiert und stehen in der Formular-Auswahl zur Verfügung."));
    return written;
}

int TKVFormCollection::InstallLetterheads(const QString &schoolFolder, bool &ownFormHeader)
{
    QList<Entry> letterheads;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (isLetterhead(entry.fileName))
            letterheads.append(entry);
    }
    const int written = extract(letterheads, schoolFolder);
    // ownFormHeader is only ever set to true here, never back to false.
    if (written > 0) {
        ownFormHeader = true;
        KVPrompt().message(QStringLiteral("Ein Formularkopf wurde installiert und steht unter\r\"Extras>Formulare "
                                          "anpassen>Formularkopf bearbeiten\"\rzur Verfügung."));
    }
    return written;
}

// Files of the folder that exist already are listed in one question; without
// the user's yes they stay as they are and only the new ones are written.
int TKVFormCollection::extract(const QList<Entry> &entries, const QString &folder)
{
    if (entries.isEmpty())
        return 0;
    QStringList existing;
    for (const Entry &entry : entries) {
        // Each existing file name is listed once, even when several entries share it.
        if (QFileInfo::exists(JoinPath(folder, entry.fileName)) && !existing.contains(entry.fileName))
            existing.append(entry.fileName);
    }
    // When nothing exists yet, there is no question and every entry is written.
    bool replace = true;
    if (!existing.isEmpty()) {
        replace = KVPrompt().question(QStringLiteral("Folgende Dateien sind im Ordner\r\n") + folder
                                      + QStringLiteral("\r\nbereits vorhanden:\r\n\r\n") + existing.join(QStringLiteral("\r\n"))
                                      + QStringLiteral("\r\n\r\nSollen sie durch die Dateien der Formularsammlung ersetzt werden?"))
                  == TKVAnswer::Yes;
    }
    // The folder is created only after the question has been answered, so it is still created even
    // when the user declines replacing.
    if (!ForceFolder(folder)) {
        KVPrompt().message(QStringLiteral("Der Ordner ") + folder + QStringLiteral(" konnte nicht angelegt werden."), {},
                           TKVPromptIcon::Error);
        return -1;
    }
    int written = 0;
    for (const Entry &entry : entries) {
        // When replacing is declined, only the new files are written, and the skipped ones are not
        // counted.
        if (!replace && existing.contains(entry.fileName))
            continue;
        const QString target = JoinPath(folder, entry.fileName);
        if (!m_zip.extract(entry.index, target)) {
            KVPrompt().message(WithReason(QStringLiteral("Die Datei ") + entry.fileName
                                              + QStringLiteral(" konnte nicht aus der Formularsammlung installiert werden."),
                                          m_zip.errorString()),
                               {}, TKVPromptIcon::Error);
            // Files written before the failure stay in the folder.
            return -1;
        }
        ++written;
    }
    return written;
}
