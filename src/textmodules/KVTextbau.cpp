#include "textmodules/KVTextbau.h"

#include "core/KVCodePage.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "core/KVPrompt.h"
#include "textmodules/KVTbsFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

const QString kAllAreas = QStringLiteral("<alle>");
// Modules of this area are left out when the collection is saved.
const QString kDeletedArea = QStringLiteral("*DEL*");

// Always offered in the area list, in this order, besides the areas in use.
const QStringList kStandardAreas = {
    QStringLiteral("AV"), QStringLiteral("SV"), QStringLiteral("BM"), QStringLiteral("VS"),
    QStringLiteral("AG"), QStringLiteral("IN"), QStringLiteral("DE:LS"), QStringLiteral("DE:SR"),
    QStringLiteral("DE:SP"), QStringLiteral("MA:ME"), QStringLiteral("MA:RF"), QStringLiteral("MA:ZA"),
    QStringLiteral("BPS"), QStringLiteral("ZAD")};

// Trimming blanks and control characters at both ends would leave nothing.
bool isBlankText(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= ' '; });
}

// The file beside the program that seeds a collection whose file is missing.
QString sampleCollectionFile()
{
    if (!HasKVProg())
        return QString();
    const QString path = JoinPath(KVProg().ProgramFolder(), QStringLiteral("Mustertextbausteine.tbs"));
    const QString name = RealFileName(path);
    return name.isEmpty() ? QString() : JoinPath(KVProg().ProgramFolder(), name);
}

} // namespace

TKVTextbausteine::TKVTextbausteine(const QString &fileName)
    : m_fileName(fileName)
{
}

bool TKVTextbausteine::Load()
{
    Clear();
    bool opened = true;
    if (QFileInfo::exists(m_fileName)) {
        opened = readOwnFile();
    } else {
        const QString sample = sampleCollectionFile();
        if (!sample.isEmpty())
            opened = takeSampleCollection(sample);
        addDefaultModules();
    }
    RebuildAreaList();
    return opened;
}

bool TKVTextbausteine::readOwnFile()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const std::optional<std::vector<TKVTextbaustein>> modules = DecodeTbs(bytes);
    if (!modules) {
        KVPrompt().message(QStringLiteral("Fehler: Die Textbausteindatei konnte nicht vollständig eingelesen werden, "
                                          "weil sie beschädigt ist oder ein ungültige Format hat."),
                           QString(), TKVPromptIcon::Error);
        return true;
    }
    for (const TKVTextbaustein &module : *modules)
        m_modules.push_back(std::make_unique<TKVTextbaustein>(module));
    return true;
}

// The import needs the collection's own file to exist, hence the first save.
bool TKVTextbausteine::takeSampleCollection(const QString &sampleFile)
{
    const TKVTBSaveResult created = Save();
    if (created != TKVTBSaveResult::Saved)
        return created != TKVTBSaveResult::NotCreated;
    ImportFromFile(sampleFile, false);
    Save();
    return Load();
}

void TKVTextbausteine::addDefaultModules()
{
    struct DefaultModule
    {
        const char *code;
        const char *text;
        int level;
        const char *area;
    };
    static const DefaultModule defaults[] = {
        {"vgs", "Verlässliche Grundschule", 0, ""},
        {"AV1", "Das Arbeitsverhalten verdient besondere Anerkennung.", 1, "AV"},
        {"AV2", "Das Arbeitsverhalten entspricht den Erwartungen in vollem Umfang.", 2, "AV"},
        {"AV3", "Das Arbeitsverhalten entspricht den Erwartungen.", 3, "AV"},
        {"AV4", "Das Arbeitsverhalten entspricht den Erwartungen mit Einschränkungen.", 4, "AV"},
        {"AV5", "Das Arbeitsverhalten entspricht nicht den Erwartungen.", 5, "AV"},
        {"bm1", "<Schülervorname> muss <seine/ihre> Hausaufgaben ordentlicher machen.", 0, "BM"},
        {"HS", "Das Leistungsverhalten entspricht den Anforderungen der Hauptschule.", 0, "ES"},
        {"RS", "Das Leistungsverhalten entspricht den Anforderungen der Realschule.", 0, "ES"},
        {"GY", "Das Leistungsverhalten entspricht den Anforderungen des Gymnasiums.", 0, "ES"},
        {"GY1",
         "<Schülervorname> ist <ein aufgeweckter/eine aufgeweckte>, vielseitig <begabter Schüler/begabte Schülerin>. "
         "<Er/Sie> ist flexibel im Denken und verfügt über gute Merkfähigkeit. Neue Lerninhalte erfasst <er/sie> "
         "schnell und kann das Gelernte auf andere Aufgabenstellungen übertragen. <Er/Sie> beteiligt sich rege am "
         "Unterrichtsgeschehen und arbeitet selbstständig, ausdauernd und sorgfältig. <Seine/Ihre> schriftlichen "
         "Arbeiten gestaltet <er/sie> ausgewogen und übersichtlich. <Schülervorname> verfügt über einen umfangreichen "
         "Wortschatz und vermag sich treffend auszudrücken. <Er/Sie> ist kontaktfreudig und übernimmt bereitwillig "
         "Aufgaben für die Gemeinschaft.",
         0, "E"},
        {"RS1",
         "<Schülervorname> ist <ein/eine> vielseitig <interessierter Schüler/interessierte Schülerin>, <der/die> "
         "aufmerksam dem Unterricht folgt und mit eigenen Beiträgen das Unterrichtsgeschehen bereichert. Durch Fleiß "
         "und Ausdauer erreicht <er/sie> gute Leistungen und kann Lerninhalte sinngemäß auf andere Sachverhalte "
         "übertragen. <Schülervorname> kann analytisch denken und verfügt über eine gute Merkfähigkeit. <Er/Sie> ist "
         "in die Klassengemeinschaft integriert und hat keine Schwierigkeiten im Umgang mit Mitschülerinnen und "
         "Mitschülern und Lehrkräften. Gern übernimmt <er/sie> eigenverantwortlich und zuverlässig Aufgaben für die "
         "Gemeinschaft.",
         0, "E"},
    };
    for (const DefaultModule &module : defaults)
        AddOrReplace(QString::fromUtf8(module.code), QString::fromUtf8(module.text), module.level,
                     QString::fromUtf8(module.area));
}

TKVTBSaveResult TKVTextbausteine::Save() const
{
    ForceFolder(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return TKVTBSaveResult::NotCreated;
    std::vector<TKVTextbaustein> kept;
    for (const auto &module : m_modules)
        if (module->Area != kDeletedArea)
            kept.push_back(*module);
    file.write(EncodeTbs(kept));
    if (CommitDurably(file))
        return TKVTBSaveResult::Saved;
    KVPrompt().beep();
    KVPrompt().message(QStringLiteral("Die Textbausteindatei konnte nicht gespeichert werden!\r\r"
                                      "Vermutlich besitzen Sie nicht die erforderlichen Zugriffsrechte.\r"
                                      "Wenden Sie sich an den Administrator."),
                       QString(), TKVPromptIcon::Error);
    return TKVTBSaveResult::NotWritten;
}

// Area, level in decimal and code, without separator, compared byte by byte
// in Windows-1252 as the other programs of the family sort.
void TKVTextbausteine::SortModules()
{
    std::vector<std::pair<QByteArray, std::unique_ptr<TKVTextbaustein>>> keyed;
    keyed.reserve(m_modules.size());
    for (auto &module : m_modules) {
        QByteArray key = EncodeText(module->Area + QString::number(module->Level) + module->Code);
        keyed.emplace_back(std::move(key), std::move(module));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        m_modules[i] = std::move(keyed[i].second);
}

void TKVTextbausteine::RebuildAreaList()
{
    m_areas.clear();
    for (const auto &module : m_modules)
        if (!module->Area.isEmpty() && !m_areas.contains(module->Area))
            m_areas.append(module->Area);
    for (const QString &area : kStandardAreas)
        if (!m_areas.contains(area))
            m_areas.append(area);
}

void TKVTextbausteine::Clear()
{
    m_modules.clear();
    m_currentModule = nullptr;
}

void TKVTextbausteine::Delete(int index)
{
    if (m_modules.at(index).get() == m_currentModule)
        m_currentModule = nullptr;
    m_modules.erase(m_modules.begin() + index);
}

int TKVTextbausteine::IndexOfCode(const QString &code) const
{
    const auto found = std::find_if(m_modules.begin(), m_modules.end(),
                                    [&code](const auto &module) { return module->Code == code; });
    return found == m_modules.end() ? -1 : int(found - m_modules.begin());
}

int TKVTextbausteine::IndexOfModule(const TKVTextbaustein *module) const
{
    const auto found = std::find_if(m_modules.begin(), m_modules.end(),
                                    [module](const auto &owned) { return owned.get() == module; });
    return found == m_modules.end() ? -1 : int(found - m_modules.begin());
}

QString TKVTextbausteine::TextOfCode(const QString &code) const
{
    const int index = IndexOfCode(code);
    return index < 0 ? QString() : m_modules[index]->Text;
}

void TKVTextbausteine::AddOrReplace(const QString &code, const QString &text, int level, const QString &area)
{
    const int index = IndexOfCode(code);
    if (index < 0) {
        m_modules.push_back(std::make_unique<TKVTextbaustein>(TKVTextbaustein{code, text, area, level}));
        return;
    }
    // The year groups of an existing module stay as they are.
    TKVTextbaustein &module = *m_modules[index];
    module.Text = text;
    module.Area = area;
    module.Level = level;
}

QString TKVTextbausteine::TextsOfCodes(const QString &expression) const
{
    QStringList texts;
    for (const QString &code : expression.split(QLatin1Char('+')))
        texts.append(TextOfCode(code));
    return texts.join(QLatin1Char(' '));
}

bool TKVTextbausteine::ImportFromFile(const QString &fileName, bool showMessages, bool replaceAll)
{
    if (!QFileInfo::exists(fileName) || !QFileInfo::exists(m_fileName))
        return false;
    // The whole file is read before anything is merged, so a damaged file changes nothing.
    std::optional<std::vector<TKVTextbaustein>> modules;
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly))
        modules = DecodeTbs(file.readAll());
    if (!modules) {
        if (showMessages)
            KVPrompt().message(QStringLiteral("ungültiges Format der Textbausteindatei"), QString(),
                               TKVPromptIcon::Warning);
        return false;
    }
    if (replaceAll)
        Clear();
    int added = 0;
    int updated = 0;
    for (const TKVTextbaustein &module : *modules) {
        const bool hasText = !isBlankText(module.Text);
        const int index = IndexOfCode(module.Code);
        if (index >= 0) {
            ++updated;
            if (hasText)
                *m_modules[index] = module;
        } else if (hasText) {
            m_modules.push_back(std::make_unique<TKVTextbaustein>(module));
            ++added;
        }
    }
    SortModules();
    KVPrompt().beep();
    if (showMessages)
        KVPrompt().message(QString::number(added) + QStringLiteral("  neue(r) Textbaustein(e) eingefügt\r\n")
                           + QString::number(updated)
                           + QStringLiteral("  vorhandene(r) Textbaustein(e) aktualisiert\r\n"));
    return true;
}

TKVTBSaveResult TKVTextbausteine::ExportSubset(const QString &area, int level, const QString &fileName) const
{
    const bool allAreas = area.compare(kAllAreas, Qt::CaseInsensitive) == 0;
    TKVTextbausteine subset(fileName);
    for (const auto &module : m_modules)
        if ((allAreas || module->Area == area) && (level == 0 || module->Level == level))
            subset.AddOrReplace(module->Code, module->Text, module->Level, module->Area);
    if (subset.Count() == 0)
        return TKVTBSaveResult::NothingToSave;
    return subset.Save();
}

void TKVTextbausteine::RenameArea(const QString &oldArea, const QString &newArea)
{
    for (auto &module : m_modules)
        if (module->Area == oldArea)
            module->Area = newArea;
    RebuildAreaList();
}

// The modules go at once, not only at the next save: should the save fail, the
// file keeps its former content and the collection still shows the deletion.
TKVTBSaveResult TKVTextbausteine::DeleteArea(const QString &area)
{
    for (int index = Count() - 1; index >= 0; --index)
        if (m_modules[index]->Area == area)
            Delete(index);
    CurrentArea.clear();
    CurrentLevel = 0;
    RebuildAreaList();
    return Save();
}

TKVTextbausteine &KVTextbausteine()
{
    static TKVTextbausteine collection(
        JoinPath(SpecialFolder(TKVSpecialFolder::Documents), QStringLiteral("KVS-Textbausteine.tbs")));
    return collection;
}
