#pragma once
// The school's text-module collection, kept in its .tbs file. One collection
// serves the whole run; opening a school points it at the school's file.

#include "textmodules/KVPlaceholderSources.h"
#include "textmodules/KVTextbaustein.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What a write of a collection file came to. NotWritten has been reported to
// the user already; NotCreated is for the caller to report.
enum class TKVTBSaveResult { Saved, NotCreated, NotWritten, NothingToSave };

class TKVTextbausteine
{
public:
    explicit TKVTextbausteine(const QString &fileName);
    TKVTextbausteine(const TKVTextbausteine &) = delete;
    TKVTextbausteine &operator=(const TKVTextbausteine &) = delete;

    const QString &FileName() const { return m_fileName; }
    void SetFileName(const QString &fileName) { m_fileName = fileName; }

    int Count() const { return int(m_modules.size()); }
    TKVTextbaustein &Module(int index) { return *m_modules.at(index); }
    const TKVTextbaustein &Module(int index) const { return *m_modules.at(index); }
    // Areas in use, then the standard areas not in use; rebuilt by RebuildAreaList.
    const QStringList &Areas() const { return m_areas; }

    // Filters shared by the pickers and the editor: empty area and level 0 mean all.
    QString CurrentArea;
    int CurrentLevel = 0;
    // The module an edit dialog works on; cleared when that module is removed.
    TKVTextbaustein *CurrentModule() const { return m_currentModule; }
    void SetCurrentModule(TKVTextbaustein *module) { m_currentModule = module; }

    // Replaces the content by the file's. A damaged file is reported and gives
    // an empty collection; a missing one the default modules (seeded from
    // "Mustertextbausteine.tbs" beside the program when present). False when
    // the file cannot be opened or, when seeding, created: the caller reports it.
    bool Load();
    TKVTBSaveResult Save() const;
    void SortModules();
    void RebuildAreaList();

    void Clear();
    void Delete(int index);

    int IndexOfCode(const QString &code) const;
    // The position of a module of this collection, -1 for any other.
    int IndexOfModule(const TKVTextbaustein *module) const;
    bool HasCode(const QString &code) const { return IndexOfCode(code) >= 0; }
    QString TextOfCode(const QString &code) const;
    void AddOrReplace(const QString &code, const QString &text, int level, const QString &area);
    // The texts of codes joined by "+" (AV2+SV3+bm1), separated by one blank.
    QString TextsOfCodes(const QString &expression) const;

    // The text with its placeholders filled for one pupil ("<Schülervorname>",
    // "<Datum>", ...) and its "<Er/Sie>" alternatives chosen by the pupil's sex.
    static QString ExpandPlaceholders(const QString &text,
                                      const TKVPlaceholderSources &sources = CurrentPlaceholderSources());
    // The texts of a code expression, expanded.
    QString ExpandCodes(const QString &expression,
                        const TKVPlaceholderSources &sources = CurrentPlaceholderSources()) const;

    // Merges the modules of another collection file; true when it was read.
    // With replaceAll the present modules go first, but only once the file has
    // been read whole, so a file that cannot be read leaves them in place.
    bool ImportFromFile(const QString &fileName, bool showMessages, bool replaceAll = false);
    // Writes the modules of one area ("<alle>": all) and level (0: all) to a new file.
    TKVTBSaveResult ExportSubset(const QString &area, int level, const QString &fileName) const;
    void RenameArea(const QString &oldArea, const QString &newArea);
    TKVTBSaveResult DeleteArea(const QString &area);

private:
    bool readOwnFile();
    bool takeSampleCollection(const QString &sampleFile);
    void addDefaultModules();

    QString m_fileName;
    std::vector<std::unique_ptr<TKVTextbaustein>> m_modules;
    QStringList m_areas;
    TKVTextbaustein *m_currentModule = nullptr;
};

// The collection of this run, first pointed at "KVS-Textbausteine.tbs" in the
// user's documents folder.
TKVTextbausteine &KVTextbausteine();
