/*
 * Reads RTF into a KVDocument in one pass over the bytes. A stack of GroupState is copied on each
 * '{' and popped on '}'. Each group state holds the destination, the character and paragraph
 * properties and the sink that receives text. Control words go, by destination, to the font,
 * colour and list tables, picture data, field instructions and document variables, or else to the
 * character, paragraph, table and page handlers. Text gathers in a run of one CharState and is
 * inserted before every structural step. prepareContent() creates blocks, tables, rows and cells
 * only once content arrives. Groups deeper than kMaxDepth are only counted and their content is
 * dropped.
 */
#include "document/KVRtfFormat.h"

#include "core/KVCodePage.h"
#include "document/KVDocument.h"
#include "document/KVFields.h"
#include "document/KVRtfLists.h"
#include "document/KVTabStop.h"
#include "document/KVTextFieldValue.h"
#include "document/KVTwips.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>

#include <array>
#include <vector>

namespace {

// Limits on what the input can make the reader build: group depth, table columns, the length of
// control word names, \ls numbers and list start values.
constexpr int kMaxDepth = 200;
constexpr int kMaxColumns = 64;
constexpr int kMaxNameLength = 32;
constexpr int kMaxListOverride = 100000;
constexpr int kMaxListStart = 1000000;

// The fill character a control word sets for the next tab stop; 0 for none.
int tabLeaderOf(const QByteArray &name)
{
    // Index 0 is the leader None, which has no word, so the search begins at 1.
    for (int leader = 1; leader < int(std::size(KVRtfFormat::TabLeaderWords)); ++leader) {
        if (name == KVRtfFormat::TabLeaderWords[leader])
            return leader;
    }
    return 0;
}

enum class Destination {
    // Where the characters and control words of the current group go. Skip swallows both until the
    // group closes.
    Text, Skip, FontTable, ColorTable, FieldInstruction, Picture, DocumentVariable,
    // Lists: Word 97's tables, and the older numbering of each paragraph (\pn).
    ListTable, LevelText, ListOverrideTable, Numbering, NumberingText,
};

// A paragraph's list: Word 97 names a list override and a level (\ls, \ilvl),
// older files describe the numbering in the paragraph (\pn).
struct ListReference
{
    // 0 means the paragraph has no Word 97 list. It has either none or the older \pn numbering.
    int override = 0;
    int level = 0; // 0 to 8
    KVListKind kind = KVListKind::None;
    int start = 1;
};

struct CharState
{
    // Indexes m_fonts. -1 stands for the font given by \deff.
    int font = -1; // -1: the default font
    // In points. \fs gives half points.
    double size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QTextCharFormat::VerticalAlignment alignment = QTextCharFormat::AlignNormal;
    // Indexes into m_colors. colorAt gives no colour for 0, so no colour is set.
    int color = 0;
    int background = 0;

    bool operator==(const CharState &) const = default;
};

struct ParagraphState
{
    Qt::Alignment alignment = Qt::AlignLeft;
    double left = 0, right = 0, first = 0, before = 0, after = 0;
    double lineSpacing = 0;
    bool lineMultiple = false;
    QList<KVTabStop> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
    KVTabLeader nextTabLeader = KVTabLeader::None;
    bool keepWithNext = false, keepTogether = false, pageBreakBefore = false;
    double borderBottom = 0;
    int shading = 0;
    bool inTable = false;
    ListReference list;
};

struct GroupState
{
    Destination destination = Destination::Text;
    CharState chars;
    ParagraphState paragraph;
    int skipAfterUnicode = 1;
    // Indexes m_fields. Inner groups inherit it, so \fldinst and \fldrslt in nested groups find
    // their field.
    int field = -1;        // the field this group belongs to
    // openGroup clears the owns flags, so only the group in which the destination word appeared
    // finishes the field, picture, sink, variable or numbering when it closes.
    bool ownsField = false;
    bool ownsPicture = false;
    bool ownsSink = false;
    bool ownsVariable = false;
    bool ownsNumbering = false;
    // Indexes m_sinks. 0 is the body of the current section.
    int sink = 0;
};

// The border that the \brdr words that follow apply to. The cell values keep the order top,
// bottom, left, right, so the index into CellDefinition's arrays is the value minus CellTop.
enum class BorderTarget { None, Paragraph, CellTop, CellBottom, CellLeft, CellRight };

struct CellDefinition
{
    double right = 0;
    std::array<double, 4> borders{}; // top, bottom, left, right
    std::array<int, 4> borderColors{};
    // A value of -1 means the cell leaves that side to the table's padding.
    std::array<double, 4> paddings{-1, -1, -1, -1}; // top, bottom, left, right; -1: the table's
    QTextCharFormat::VerticalAlignment alignment = QTextCharFormat::AlignTop;
    int shading = 0;
    bool mergeFirst = false, merged = false, verticalFirst = false, verticalMerged = false;
    // Such a cell gets no width constraint when the table is made.
    bool automaticWidth = false; // \clftsWidth1: the \cellx position is only where the column ended up
};

struct RowDefinition
{
    QList<CellDefinition> cells;
    // In twips. A negative value asks for exactly that height, a positive one for at least that
    // height.
    double height = 0; // negative: exact
    double gap = 0;
    double width = 0;  // \trwWidth, a fixed table width when its unit (\trftsWidth) is twips
    int widthUnit = 0;
};

// Where text goes: the body of the current section, or a header or footer.
struct Sink
{
    QTextDocument *text = nullptr;
    QTextCursor cursor;
    bool pending = false;       // a \par ended the block; the next one is made when content comes
    bool pageBreakNext = false;
    QTextTable *table = nullptr;
    int row = 0;
    int column = 0;
    bool rowEnded = false;
    // Set by \cell. The move happens only when more content comes, so a final \cell opens no
    // column.
    bool cellEnded = false; // the cursor still has to move to the cell at column
    // The cell definitions of each row, applied at \row, so that merged cells can be joined once
    // the table is complete.
    QList<QList<CellDefinition>> rowCells; // per row, for merging when the table closes
    // Open lists by key, so that later paragraphs of the same list and level continue its
    // numbering.
    QHash<int, QTextList *> lists;         // by listKey()
};

// Word 97 lists by override number and level; the older numbering by level only.
int listKey(const ListReference &list)
{
    // Levels stay below 16, so each override and level get their own key. \ls2\ilvl1 gives 33, and
    // the older numbering, with override 0, gives the level itself.
    return list.override * 16 + list.level;
}

struct ListLevel
{
    int numberFormat = 0;
    int start = 1;
    // The raw \leveltext, with its length character and level placeholders.
    QString text;
};

struct ListDefinition
{
    int id = 0;
    QList<ListLevel> levels;
};

struct Field
{
    QString instruction;
    // Set once the result has begun, so the start marker is inserted once even when there are
    // several \fldrslt groups or none.
    bool resultStarted = false;
    // Only marker fields get an end marker after their result.
    bool hasEnd = false;
    KVFieldKind kind = KVFieldKind::Data;
};

// Splits at white space. Quotes keep spaces inside a word, and a doubled quote inside quotes
// stands for one quote, so MERGEFIELD "A ""B""" gives MERGEFIELD and A "B". An empty pair of
// quotes still gives an empty word.
QStringList instructionWords(const QString &instruction)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < instruction.size(); ++i) {
        const QChar ch = instruction[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < instruction.size() && instruction[i + 1] == QLatin1Char('"')) {
                    word += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                word += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else if (ch.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            word += ch;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

bool isTextFieldName(const QString &name)
{
    // Compared with the field type after it has been upper-cased.
    static const QStringList names = {
        QStringLiteral("PAGE"),       QStringLiteral("NUMPAGES"),  QStringLiteral("SEITENZAHL"), QStringLiteral("WORTZAHL"),
        QStringLiteral("DATEINAME"),  QStringLiteral("ZEIT"),      QStringLiteral("DATUM"),      QStringLiteral("DATUM_LANG"),
        QStringLiteral("JAHR"),       QStringLiteral("MONAT"),     QStringLiteral("WOCHENTAG"),  QStringLiteral("SCHULJAHR"),
        QStringLiteral("HALBJAHR"),   QStringLiteral("HALBJAHR12"), QStringLiteral("RANDOM10"),  QStringLiteral("RANDOM100"),
    };
    return names.contains(name);
}

QChar windows1252(uchar byte)
{
    // The upper half is decoded once with DecodeText, on first use. Bytes below 0x80 are taken as
    // they are.
    static const QString upper = [] {
        QByteArray bytes;
        for (int i = 0x80; i <= 0xFF; ++i)
            bytes.append(char(i));
        return DecodeText(bytes);
    }();
    return byte < 0x80 ? QChar(byte) : upper.at(byte - 0x80);
}

class RtfReader
{
public:
    RtfReader(const QByteArray &data, KVDocument &document)
        : m_data(data)
        , m_document(document)
    {
    }

    // Sink 0 is the body of the first section. The bottom group state stands for what lies outside
    // the document group.
    bool read(QString *error)
    {
        m_document.clear();
        m_section = &m_document.section(0);
        m_sinks.push_back(sinkFor(m_section->body()));
        m_groups.push_back(GroupState());
        bool balanced = true;
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos];
            // Bytes before the first '{' are skipped. The loop stops once the document group
            // closes, so nothing after it is read.
            if (m_groups.size() == 1 && c != '{') {
                ++m_pos; // nothing counts outside the document group
                continue;
            }
            if (c == '{') {
                ++m_pos;
                openGroup();
            } else if (c == '}') {
                ++m_pos;
                // The brace closes a group that was only counted, so there is no state to pop.
                if (m_overflow > 0) {
                    --m_overflow;
                } else if (m_groups.size() > 1) {
                    closeGroup();
                    if (m_groups.size() == 1)
                        break; // the document group is complete
                } else {
                    // A '}' with no open group stops reading and counts as a fault.
                    balanced = false;
                    break;
                }
            } else if (c == '\\') {
                control();
            } else if (c == '\r' || c == '\n') {
                ++m_pos;
            } else {
                ++m_pos;
                // Text inside counted groups is dropped.
                if (m_overflow == 0)
                    character(windows1252(uchar(c)));
            }
        }
        // Input that ends with groups still open counts as a fault. Closing them still finishes
        // their fields, headers and last paragraph, so what was read is kept.
        if (m_groups.size() != 1 || m_overflow > 0)
            balanced = false;
        while (m_groups.size() > 1)
            closeGroup();
        if (!balanced && error)
            *error = QStringLiteral("Unvollständiges RTF");
        return balanced;
    }

private:
    GroupState &state() { return m_groups.back(); }
    // The sink of the innermost group. Headers and footers push their own sink, and their groups
    // point at it.
    Sink &sink() { return m_sinks[size_t(state().sink)]; }

    static Sink sinkFor(QTextDocument *text)
    {
        Sink sink;
        sink.text = text;
        sink.cursor = QTextCursor(text);
        return sink;
    }

    void openGroup()
    {
        // Beyond kMaxDepth, and inside a group already beyond it, groups are counted and not
        // pushed.
        if (m_overflow > 0 || m_groups.size() >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        // Text gathered so far is inserted before the inner group starts, so it stays ahead of
        // anything the group inserts.
        flushRun();
        GroupState inner = state();
        inner.ownsField = inner.ownsPicture = inner.ownsSink = inner.ownsVariable = inner.ownsNumbering = false;
        m_groups.push_back(inner);
        // Inside \docvar each inner group opens a new string: the first holds the name, the second
        // the value.
        if (inner.destination == Destination::DocumentVariable)
            m_variable.append(QString());
    }

    void closeGroup()
    {
        // The group's last text goes in first, so pictures, end markers and the closing of a
        // header all come after it.
        flushRun();
        const GroupState closing = state();
        if (closing.ownsPicture)
            finishPicture();
        if (closing.ownsField)
            finishField(closing.field);
        if (closing.ownsSink) {
            finishSink(sink());
            m_sinks.pop_back();
        }
        // The numbering of a \pn group belongs to the paragraph around it.
        // Word 97's own list wins where a paragraph has both.
        if (closing.ownsNumbering && m_groups.size() >= 2 && m_groups[m_groups.size() - 2].paragraph.list.override == 0)
            m_groups[m_groups.size() - 2].paragraph.list = numberingReference();
        // Both a name and a value are needed. Further strings are ignored.
        if (closing.ownsVariable && m_variable.size() >= 2)
            m_document.WriteDocumentVariable(m_variable[0].trimmed(), m_variable[1]);
        // The document group ends: its last paragraph still has its properties.
        if (m_groups.size() == 2)
            finishSink(m_sinks.front());
        // When two groups remain, the document group itself is closing, and the sink call above
        // gave the body's last paragraph its properties.
        m_groups.pop_back();
        m_skipUnicode = 0;
    }

    void control()
    {
        ++m_pos; // backslash
        if (m_pos >= m_data.size())
            return;
        const char c = m_data[m_pos];
        // A control symbol is the backslash and one character that is not a letter.
        if (!isLetter(c)) {
            ++m_pos;
            if (m_overflow > 0)
                return;
            symbol(c);
            return;
        }
        QByteArray name;
        while (m_pos < m_data.size() && isLetter(m_data[m_pos])) {
            // Names are cut at 32 letters, so overlong names reach the handlers shortened.
            if (name.size() < kMaxNameLength)
                name.append(m_data[m_pos]);
            ++m_pos;
        }
        bool hasParameter = false;
        bool negative = false;
        qint64 parameter = 0;
        if (m_pos < m_data.size() && m_data[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_data.size() && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
            // Only the first 10 digits count, and further digits are still consumed: 123456789012
            // reads as 1234567890 and is then bounded to 1000000000.
            if (digits++ < 10)
                parameter = parameter * 10 + (m_data[m_pos] - '0');
            hasParameter = true;
            ++m_pos;
        }
        // A single space ends the word and belongs to it.
        if (m_pos < m_data.size() && m_data[m_pos] == ' ')
            ++m_pos;
        if (m_overflow > 0)
            return;
        const int value = int(qBound(qint64(-1000000000), negative ? -parameter : parameter, qint64(1000000000)));
        word(name, hasParameter, value);
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    void symbol(char c)
    {
        switch (c) {
        case '\'': {
            // \' needs two more characters. Input ending sooner is consumed to its end.
            if (m_pos + 2 > m_data.size()) {
                m_pos = m_data.size();
                return;
            }
            bool ok = false;
            // Two characters that are not hex digits are consumed and give no character.
            const int byte = m_data.mid(m_pos, 2).toInt(&ok, 16);
            m_pos += 2;
            if (ok)
                character(windows1252(uchar(byte)));
            return;
        }
        case '*':
            // Marks the word that follows as an optional destination. word() decides whether its
            // group is skipped.
            m_ignorable = true;
            return;
        case '~':
            character(QChar(0xA0));
            return;
        case '_':
            character(QLatin1Char('-'));
            return;
        // A backslash followed by a line break ends a paragraph, just as \par does.
        case '\r':
        case '\n':
            paragraphEnd();
            return;
        case '\\':
        case '{':
        case '}':
            character(QLatin1Char(c));
            return;
        default:
            return; // optional hyphen and the like
        }
    }

    void character(QChar ch)
    {
        if (m_skipUnicode > 0) {
            --m_skipUnicode;
            return;
        }
        switch (state().destination) {
        case Destination::Text:
            // A run holds characters of one CharState. When the state changes, the gathered text
            // is inserted first, so each insertText carries one format.
            if (m_run.isEmpty())
                m_runChars = state().chars;
            else if (!(m_runChars == state().chars))
                flushRun(), m_runChars = state().chars;
            m_run.append(ch);
            return;
        case Destination::FontTable:
            if (ch == QLatin1Char(';')) {
                // Each ';' ends a font name, which is stored under the most recent \f number.
                // Numbers outside 0 to 4095 are not stored.
                if (m_fontIndex >= 0 && m_fontIndex < 4096)
                    m_fonts.insert(m_fontIndex, m_fontName.trimmed());
                m_fontName.clear();
            } else if (m_fontName.size() < 256) {
                m_fontName.append(ch);
            }
            return;
        case Destination::ColorTable:
            if (ch == QLatin1Char(';')) {
                // An entry with no colour component, such as an empty first entry, is stored as an
                // invalid colour.
                if (m_colors.size() < 4096)
                    m_colors.append(m_colorComplete ? m_color : QColor());
                m_color = QColor(0, 0, 0);
                m_colorComplete = false;
            }
            return;
        case Destination::FieldInstruction:
            if (state().field >= 0 && m_fields[size_t(state().field)].instruction.size() < 4096)
                m_fields[size_t(state().field)].instruction.append(ch);
            return;
        case Destination::Picture:
            // Only hex digits are kept, so the line breaks and spaces between them are dropped.
            if (isxdigit(ch.toLatin1()))
                m_pictureHex.append(ch.toLatin1());
            return;
        case Destination::DocumentVariable:
            if (!m_variable.isEmpty())
                m_variable.last().append(ch);
            return;
        case Destination::LevelText:
            // Characters go to the last level of the last list. Each level text is cut at 64
            // characters.
            if (!m_listDefinitions.isEmpty() && !m_listDefinitions.last().levels.isEmpty()
                && m_listDefinitions.last().levels.last().text.size() < 64)
                m_listDefinitions.last().levels.last().text.append(ch);
            return;
        case Destination::NumberingText:
            if (m_numberingText.size() < 64)
                m_numberingText.append(ch);
            return;
        case Destination::ListTable:
        case Destination::ListOverrideTable:
        case Destination::Numbering:
        case Destination::Skip:
            return;
        }
    }

    void word(const QByteArray &name, bool hasParameter, int value)
    {
        // The \* mark applies only to the word right after it.
        const bool ignorable = m_ignorable;
        m_ignorable = false;
        if (name != "u")
            m_skipUnicode = 0;
        // Words that start destinations are handled first, so \* in front of a known one, such as
        // \*\listtable, does not skip it.
        if (destinationWord(name))
            return;
        // An optional destination the reader does not handle skips its whole group.
        if (ignorable && !knownWord(name)) {
            state().destination = Destination::Skip;
            return;
        }
        // Inside the font, colour and picture tables only their own words count. Formatting words
        // there change nothing.
        if (state().destination == Destination::ColorTable) {
            colorWord(name, value);
            return;
        }
        if (state().destination == Destination::FontTable) {
            if (name == "f")
                m_fontIndex = value;
            return;
        }
        if (state().destination == Destination::Picture) {
            pictureWord(name, value);
            return;
        }
        if (state().destination == Destination::Skip)
            return;
        // List destinations come before the general handlers, so an \ls in the override table
        // names an override and is not read as a paragraph's list.
        if (listWord(name, value))
            return;
        if (characterWord(name, hasParameter, value) || paragraphWord(name, hasParameter, value) || tableWord(name, value)
            || pageWord(name, value))
            return;
        specialWord(name, value);
    }

    static bool knownWord(const QByteArray &name)
    {
        return name == "shppict" || name == "fldinst" || name == "docvar";
    }

    bool destinationWord(const QByteArray &name)
    {
        // Destinations whose content is not read. \listtext and \pntext are skipped because list
        // markers are rebuilt from the list tables and \pn.
        static const QList<QByteArray> skipped = {
            "info", "stylesheet", "revtbl", "rsidtbl", "generator", "xmlnstbl",
            "themedata", "colorschememapping", "latentstyles", "datastore", "filetbl", "pgdsctbl", "nonshppict",
            "objdata", "formfield", "bkmkstart", "bkmkend", "footnote", "annotation", "listtext", "pntext", "mmathPr",
        };
        GroupState &s = state();
        if (skipped.contains(name)) {
            s.destination = Destination::Skip;
        } else if (name == "listtable") {
            s.destination = Destination::ListTable;
        } else if (name == "listoverridetable") {
            s.destination = Destination::ListOverrideTable;
        } else if (name == "pn") {
            // \pn outside text skips its group, so a \pn inside a skipped or table group adds no
            // numbering.
            if (s.destination != Destination::Text) {
                s.destination = Destination::Skip;
                return true;
            }
            s.destination = Destination::Numbering;
            s.ownsNumbering = true;
            m_numbering = ListReference();
            m_numberingFormat = 0;
            m_numberingText.clear();
        } else if (name == "fonttbl") {
            s.destination = Destination::FontTable;
        } else if (name == "colortbl") {
            s.destination = Destination::ColorTable;
            m_color = QColor(0, 0, 0);
        } else if (name == "pict") {
            // A \pict in a group that is already skipped stays skipped.
            if (s.destination == Destination::Skip)
                return true;
            flushRun();
            s.destination = Destination::Picture;
            s.ownsPicture = true;
            m_pictureHex.clear();
            m_picture = Picture();
        } else if (name == "docvar") {
            s.destination = Destination::DocumentVariable;
            s.ownsVariable = true;
            m_variable.clear();
        } else if (name == "field") {
            // A \field outside text starts no field. Its group keeps the destination it had.
            if (s.destination != Destination::Text)
                return true;
            flushRun();
            m_fields.push_back(Field());
            s.field = int(m_fields.size() - 1);
            s.ownsField = true;
        } else if (name == "fldinst") {
            // An instruction outside a field is skipped.
            s.destination = s.field >= 0 ? Destination::FieldInstruction : Destination::Skip;
        } else if (name == "fldrslt") {
            startFieldResult();
        } else if (name.startsWith("header") || name.startsWith("footer")) {
            // Words such as \headery also start with "header". They return false here so that
            // pageWord can handle them.
            if (name != "header" && name != "headerl" && name != "headerr" && name != "headerf" && name != "footer"
                && name != "footerl" && name != "footerr" && name != "footerf")
                return false;
            // The "f" variants are for the first page. The others, left and right pages included,
            // are for all pages.
            const KVPageRange range = name.endsWith('f') ? KVPageRange::FirstPage : KVPageRange::AllPages;
            QTextDocument *text = name.startsWith("header") ? m_section->ensureHeader(range) : m_section->ensureFooter(range);
            // The file's header replaces whatever the section had. The group then writes into its
            // own sink, starting from default paragraph properties.
            text->clear();
            m_sinks.push_back(sinkFor(text));
            s.sink = int(m_sinks.size() - 1);
            s.ownsSink = true;
            s.destination = Destination::Text;
            s.paragraph = ParagraphState();
        } else {
            return false;
        }
        return true;
    }

    // Words inside the list tables and the \pn numbering; false elsewhere.
    bool listWord(const QByteArray &name, int value)
    {
        // Returns false outside the list destinations, so that other words reach the general
        // handlers.
        GroupState &s = state();
        switch (s.destination) {
        case Destination::ListTable:
        case Destination::LevelText:
            listTableWord(name, value);
            return true;
        case Destination::ListOverrideTable:
            if (name == "listid")
                m_overrideListId = value;
            else if (name == "ls" && m_listOverrides.size() < 4096)
                m_listOverrides.insert(value, m_overrideListId);
            return true;
        case Destination::Numbering:
        case Destination::NumberingText:
            numberingWord(name, value);
            return true;
        default:
            return false;
        }
    }

    void listTableWord(const QByteArray &name, int value)
    {
        GroupState &s = state();
        if (name == "u") {
            specialWord(name, value);
            return;
        }
        if (name == "list") {
            // A \list beyond 1024 adds nothing, so its words change the last list kept.
            if (m_listDefinitions.size() < 1024)
                m_listDefinitions.append(ListDefinition());
            return;
        }
        if (m_listDefinitions.isEmpty())
            return;
        ListDefinition &list = m_listDefinitions.last();
        if (name == "listid") {
            list.id = value;
        } else if (name == "listlevel") {
            // A list keeps at most MaxLevel levels. The groups of further levels are skipped.
            if (list.levels.size() < KVListStyle::MaxLevel)
                list.levels.append(ListLevel());
            else
                s.destination = Destination::Skip;
        } else if (name == "leveltext") {
            s.destination = Destination::LevelText;
        } else if (name == "levelnumbers" || name == "listname") {
            s.destination = Destination::Skip;
        } else if (!list.levels.isEmpty() && s.destination == Destination::ListTable) {
            if (name == "levelnfc")
                list.levels.last().numberFormat = value;
            else if (name == "levelstartat")
                list.levels.last().start = qBound(1, value, kMaxListStart);
        }
    }

    void numberingWord(const QByteArray &name, int value)
    {
        if (name == "u") {
            specialWord(name, value);
        } else if (name == "pntxta" || name == "pntxtb") {
            // Numbers keep the text after them, bullets the one before.
            const bool wanted = (name == "pntxtb") == (m_numberingFormat == KVRtfLists::BulletFormat);
            state().destination = wanted ? Destination::NumberingText : Destination::Skip;
            if (wanted)
                m_numberingText.clear();
        } else if (name == "pnlvlblt") {
            m_numberingFormat = KVRtfLists::BulletFormat;
        } else if (name == "pnlvlbody") {
            m_numbering.level = 0;
        } else if (name == "pnlvl") {
            // \pnlvl counts from 1, so \pnlvl3 is level 2.
            m_numbering.level = qBound(0, value - 1, KVListStyle::MaxLevel - 1);
        } else if (name == "pnlvlcont") {
            m_numberingFormat = KVRtfLists::NoNumberFormat;
        } else if (name == "pnstart") {
            m_numbering.start = qBound(1, value, kMaxListStart);
        } else {
            static const QHash<QByteArray, int> formats = {
                {"pndec", 0}, {"pnucrm", 1}, {"pnlcrm", 2}, {"pnucltr", 3}, {"pnlcltr", 4},
            };
            // A number format word does not undo a \pnlvlblt read earlier in the group.
            if (const auto it = formats.constFind(name); it != formats.constEnd() && m_numberingFormat != KVRtfLists::BulletFormat)
                m_numberingFormat = *it;
        }
    }

    ListReference numberingReference() const
    {
        ListReference list = m_numbering;
        // The kind comes from the format and the marker text read in the \pn group.
        list.kind = KVRtfLists::kindFor(m_numberingFormat, m_numberingText);
        return list;
    }

    // What a Word 97 list paragraph refers to; the older numbering comes complete.
    ListReference resolved(ListReference list) const
    {
        if (list.override == 0)
            return list;
        // An override with no known \listid gives -1. Unless some list has that id, the paragraph
        // stays a decimal list with the start the reference already has.
        const int id = m_listOverrides.value(list.override, -1);
        list.kind = KVListKind::Decimal;
        for (const ListDefinition &definition : m_listDefinitions) {
            if (definition.id != id || list.level >= definition.levels.size())
                continue;
            const ListLevel &level = definition.levels[list.level];
            const bool bullet = level.numberFormat == KVRtfLists::BulletFormat;
            list.kind = KVRtfLists::kindFor(level.numberFormat, KVRtfLists::levelMarker(level.text, bullet));
            list.start = level.start;
            break;
        }
        return list;
    }

    void colorWord(const QByteArray &name, int value)
    {
        // Bounded to 0 to 255. Any of the three words marks the entry as holding a colour.
        const int component = qBound(0, value, 255);
        if (name == "red")
            m_color.setRed(component);
        else if (name == "green")
            m_color.setGreen(component);
        else if (name == "blue")
            m_color.setBlue(component);
        else
            return;
        m_colorComplete = true;
    }

    void pictureWord(const QByteArray &name, int value)
    {
        // Only PNG and JPEG set this flag. Data of other formats is read but not inserted.
        if (name == "pngblip" || name == "jpegblip")
            m_picture.supported = true;
        else if (name == "picwgoal")
            m_picture.widthGoal = qBound(0, value, 1440 * 100);
        else if (name == "pichgoal")
            m_picture.heightGoal = qBound(0, value, 1440 * 100);
        else if (name == "picscalex")
            m_picture.scaleX = qBound(1, value, 1000);
        else if (name == "picscaley")
            m_picture.scaleY = qBound(1, value, 1000);
        else if (name == "bin")
            binary(value);
    }

    void binary(int length)
    {
        // \bin is followed by that many raw bytes, bounded to what is left of the input. In a
        // picture they are added as hex, so finishPicture decodes them like hex text.
        const qsizetype count = qBound(qsizetype(0), qsizetype(length), m_data.size() - m_pos);
        if (state().destination == Destination::Picture)
            m_pictureHex.append(m_data.mid(m_pos, count).toHex());
        m_pos += count;
    }

    bool characterWord(const QByteArray &name, bool hasParameter, int value)
    {
        CharState &c = state().chars;
        // A word with no parameter or a non-zero one switches on, so \b turns bold on and \b0
        // turns it off.
        const bool on = !hasParameter || value != 0;
        if (name == "plain")
            c = CharState();
        else if (name == "f")
            c.font = value;
        else if (name == "fs")
            c.size = qBound(1, value, 3276) / 2.0;
        else if (name == "b")
            c.bold = on;
        else if (name == "i")
            c.italic = on;
        else if (name == "ul")
            c.underline = on;
        else if (name == "ulnone")
            c.underline = false;
        else if (name == "strike")
            c.strike = on;
        else if (name == "super")
            c.alignment = QTextCharFormat::AlignSuperScript;
        else if (name == "sub")
            c.alignment = QTextCharFormat::AlignSubScript;
        else if (name == "nosupersub")
            c.alignment = QTextCharFormat::AlignNormal;
        else if (name == "cf")
            c.color = value;
        else if (name == "chcbpat" || name == "highlight" || name == "cb")
            c.background = value;
        else
            return false;
        return true;
    }

    bool paragraphWord(const QByteArray &name, bool hasParameter, int value)
    {
        ParagraphState &p = state().paragraph;
        // Lengths are twips, bounded to ±100 inches.
        const double length = qBound(-1440.0 * 100, double(value), 1440.0 * 100);
        if (name == "pard") {
            // \pard also clears inTable and the list, and forgets the border that \brdr words were
            // aimed at.
            p = ParagraphState();
            m_border = BorderTarget::None;
        } else if (name == "ql") {
            p.alignment = Qt::AlignLeft;
        } else if (name == "qc") {
            p.alignment = Qt::AlignHCenter;
        } else if (name == "qr") {
            p.alignment = Qt::AlignRight;
        } else if (name == "qj") {
            p.alignment = Qt::AlignJustify;
        } else if (name == "li") {
            p.left = length;
        } else if (name == "ri") {
            p.right = length;
        } else if (name == "fi") {
            p.first = length;
        } else if (name == "sb") {
            p.before = qMax(0.0, length);
        } else if (name == "sa") {
            p.after = qMax(0.0, length);
        } else if (name == "sl") {
            // A negative value asks for an exact line height and a positive one for a minimum.
            // With \slmult it is a multiple instead, as blockFormat shows.
            p.lineSpacing = length;
        } else if (name == "slmult") {
            p.lineMultiple = !hasParameter || value != 0;
        } else if (name == "tqr") {
            p.nextTabType = QTextOption::RightTab;
        } else if (name == "tqc") {
            p.nextTabType = QTextOption::CenterTab;
        } else if (name == "tqdec") {
            p.nextTabType = QTextOption::DelimiterTab;
        } else if (name == "tx") {
            // At most 64 tabs are kept. The type and leader words apply only to the next \tx and
            // are reset after it.
            if (p.tabs.size() < 64) {
                KVTabStop tab{qMax(0.0, length), p.nextTabType, QChar(), p.nextTabLeader};
                // A decimal tab aligns on a comma.
                if (tab.type == QTextOption::DelimiterTab)
                    tab.delimiter = QLatin1Char(',');
                p.tabs.append(tab);
            }
            p.nextTabType = QTextOption::LeftTab;
            p.nextTabLeader = KVTabLeader::None;
        } else if (const int leader = tabLeaderOf(name); leader > 0) {
            p.nextTabLeader = KVTabLeader(leader);
        } else if (name == "keepn") {
            p.keepWithNext = true;
        } else if (name == "keep") {
            p.keepTogether = true;
        } else if (name == "pagebb") {
            p.pageBreakBefore = true;
        } else if (name == "intbl") {
            p.inTable = true;
        } else if (name == "ls") {
            p.list.override = qBound(1, value, kMaxListOverride);
        } else if (name == "ilvl") {
            p.list.level = qBound(0, value, KVListStyle::MaxLevel - 1);
        } else if (name == "cbpat") {
            p.shading = value;
        } else if (name == "brdrb") {
            m_border = BorderTarget::Paragraph;
        } else if (name == "brdrt" || name == "brdrl" || name == "brdrr" || name == "box") {
            m_border = BorderTarget::None;
        } else if (name == "brdrw") {
            setBorder(qBound(0, value, 1440));
        } else if (name == "brdrnone") {
            setBorder(0);
        } else if (name.startsWith("brdr") && name != "brdrcf") {
            if (borderWidth() == 0)
                setBorder(10); // a border kind without width: a thin line
        } else if (name == "brdrcf") {
            setBorderColor(value);
        } else {
            return false;
        }
        return true;
    }

    // -1 with no target, so a kind word does not set a width there.
    double borderWidth()
    {
        switch (m_border) {
        case BorderTarget::Paragraph:
            return state().paragraph.borderBottom;
        case BorderTarget::CellTop:
            return m_cell.borders[0];
        case BorderTarget::CellBottom:
            return m_cell.borders[1];
        case BorderTarget::CellLeft:
            return m_cell.borders[2];
        case BorderTarget::CellRight:
            return m_cell.borders[3];
        case BorderTarget::None:
            break;
        }
        return -1;
    }

    void setBorder(double width)
    {
        // The cell sides are reached by their distance from CellTop, which matches the order of
        // the borders array.
        if (m_border == BorderTarget::Paragraph)
            state().paragraph.borderBottom = width;
        else if (m_border != BorderTarget::None)
            m_cell.borders[size_t(int(m_border) - int(BorderTarget::CellTop))] = width;
    }

    void setBorderColor(int color)
    {
        // Only cell borders keep a colour. The colour of a paragraph's border is dropped.
        if (m_border >= BorderTarget::CellTop)
            m_cell.borderColors[size_t(int(m_border) - int(BorderTarget::CellTop))] = color;
    }

    // Word writes \clpadl for the top and \clpadt for the left padding, and
    // so do the files of every program that reads Word's; we follow them.
    static int paddingSide(const QByteArray &name)
    {
        // Sides in the order of CellDefinition::paddings. "clpadf" and the last letter of a word,
        // for example \clpadfl, is the unit word for that side.
        static const QByteArray words[] = {"clpadl", "clpadb", "clpadt", "clpadr"};
        for (int side = 0; side < 4; ++side)
            if (name == words[side] || name == "clpadf" + words[side].mid(5))
                return side;
        return -1;
    }

    bool tableWord(const QByteArray &name, int value)
    {
        if (name == "trowd") {
            // \trowd starts the definition of the row that follows. It is applied when \row closes
            // that row.
            m_row = RowDefinition();
            m_cell = CellDefinition();
        } else if (name == "trrh") {
            // Negative means exact, and the bound is 10 inches either way.
            m_row.height = qBound(-14400, value, 14400);
        } else if (name == "trgaph") {
            m_row.gap = qBound(0, value, 1440);
        } else if (name == "clvertalc") {
            m_cell.alignment = QTextCharFormat::AlignMiddle;
        } else if (name == "clvertalb") {
            m_cell.alignment = QTextCharFormat::AlignBottom;
        } else if (name == "clvertalt") {
            m_cell.alignment = QTextCharFormat::AlignTop;
        } else if (name == "clbrdrt") {
            m_border = BorderTarget::CellTop;
        } else if (name == "clbrdrb") {
            m_border = BorderTarget::CellBottom;
        } else if (name == "clbrdrl") {
            m_border = BorderTarget::CellLeft;
        } else if (name == "clbrdrr") {
            m_border = BorderTarget::CellRight;
        } else if (name == "clcbpat") {
            m_cell.shading = value;
        } else if (const int side = paddingSide(name); side >= 0) {
            double &padding = m_cell.paddings[size_t(side)];
            // The value is a padding in twips, up to one inch. The unit word 3 means twips. Any
            // other unit makes the side follow the table's padding, even after a value.
            if (!name.startsWith("clpadf"))
                padding = qBound(0, value, 1440);
            else if (value != 3) // a unit other than twips: no padding given
                padding = -1;
        } else if (name == "clmgf") {
            m_cell.mergeFirst = true;
        } else if (name == "clmrg") {
            m_cell.merged = true;
        } else if (name == "clvmgf") {
            m_cell.verticalFirst = true;
        } else if (name == "clvmrg") {
            m_cell.verticalMerged = true;
        } else if (name == "clftsWidth") {
            m_cell.automaticWidth = value == 1;
        } else if (name == "trwWidth") {
            m_row.width = qBound(0, value, 1440 * 100);
        } else if (name == "trftsWidth") {
            m_row.widthUnit = value;
        } else if (name == "cellx") {
            m_cell.right = qBound(0, value, 1440 * 100);
            if (m_row.cells.size() < kMaxColumns)
                m_row.cells.append(m_cell);
            m_cell = CellDefinition();
            m_border = BorderTarget::None;
        } else if (name == "cell" || name == "nestcell") {
            cellEnd();
        } else if (name == "row" || name == "nestrow") {
            rowEnd();
        } else {
            return false;
        }
        return true;
    }

    bool pageWord(const QByteArray &name, int value)
    {
        // Every page word reads, changes and writes back the current section's setup through
        // sanitized(). After \sect that is the new section, which began as a copy of the old one.
        KVPageSetup setup = m_section->pageSetup();
        const int length = qBound(0, value, 1440 * 100);
        if (name == "paperw" || name == "pgwsxn")
            setup.paperWidth = length;
        else if (name == "paperh" || name == "pghsxn")
            setup.paperHeight = length;
        else if (name == "margl" || name == "marglsxn")
            setup.marginLeft = length;
        else if (name == "margr" || name == "margrsxn")
            setup.marginRight = length;
        else if (name == "margt" || name == "margtsxn")
            setup.marginTop = length;
        else if (name == "margb" || name == "margbsxn")
            setup.marginBottom = length;
        else if (name == "headery")
            setup.headerDistance = length;
        else if (name == "footery")
            setup.footerDistance = length;
        else if (name == "deftab")
            m_document.setDefaultTabStop(qBound(1, value, 14400));
        else if (name == "deff")
            m_defaultFont = value;
        else if (name == "sect")
            sectionBreak();
        else
            return false;
        m_section->setPageSetup(setup.sanitized());
        return true;
    }

    void specialWord(const QByteArray &name, int value)
    {
        // Em and en spaces are read as plain spaces.
        static const QHash<QByteArray, QChar> characters = {
            {"tab", QLatin1Char('\t')},   {"line", QChar::LineSeparator}, {"emdash", QChar(0x2014)},
            {"endash", QChar(0x2013)},    {"bullet", QChar(0x2022)},      {"lquote", QChar(0x2018)},
            {"rquote", QChar(0x2019)},    {"ldblquote", QChar(0x201C)},   {"rdblquote", QChar(0x201D)},
            {"emspace", QLatin1Char(' ')}, {"enspace", QLatin1Char(' ')},
        };
        if (const auto it = characters.constFind(name); it != characters.constEnd()) {
            character(*it);
        } else if (name == "par") {
            paragraphEnd();
        } else if (name == "page") {
            paragraphEnd();
            // The page break goes on the paragraph that comes next, as PageBreakBefore.
            sink().pageBreakNext = true;
        } else if (name == "uc") {
            state().skipAfterUnicode = qBound(0, value, 10);
        } else if (name == "u") {
            character(QChar(char16_t(value < 0 ? value + 65536 : value)));
            // Set after the character, so the fallback characters that follow it are dropped.
            m_skipUnicode = state().skipAfterUnicode;
        } else if (name == "bin") {
            binary(value);
        }
    }

    QTextCharFormat charFormat(const CharState &c) const
    {
        QTextCharFormat format;
        // -1 takes the \deff font. An unknown number, or an empty name, takes the document's
        // default font.
        const int font = c.font < 0 ? m_defaultFont : c.font;
        const QString family = m_fonts.value(font);
        format.setFontFamilies(QStringList{family.isEmpty() ? m_document.defaultFont().family() : family});
        format.setFontPointSize(c.size);
        format.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(c.italic);
        format.setUnderlineStyle(c.underline ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
        format.setFontStrikeOut(c.strike);
        if (c.alignment != QTextCharFormat::AlignNormal)
            format.setVerticalAlignment(c.alignment);
        if (const QColor color = colorAt(c.color); color.isValid())
            format.setForeground(color);
        if (const QColor color = colorAt(c.background); color.isValid())
            format.setBackground(color);
        return format;
    }

    QColor colorAt(int index) const
    {
        // Index 0 and indexes outside the table give an invalid colour, which callers treat as no
        // colour.
        return index > 0 && index < m_colors.size() ? m_colors[index] : QColor();
    }

    QTextBlockFormat blockFormat(const ParagraphState &p) const
    {
        QTextBlockFormat format;
        // Indents keep the file's twips. Spacing before and after, and line heights, are converted
        // to Qt's pixels.
        format.setAlignment(p.alignment);
        if (p.left != 0)
            format.setLeftMargin(p.left);
        if (p.right != 0)
            format.setRightMargin(p.right);
        if (p.first != 0)
            format.setTextIndent(p.first);
        if (p.before != 0)
            format.setTopMargin(KVTwips::toQtPixels(p.before));
        if (p.after != 0)
            format.setBottomMargin(KVTwips::toQtPixels(p.after));
        // \sl240\slmult1 gives 100 % and \sl360\slmult1 gives 150 %.
        if (p.lineSpacing > 0 && p.lineMultiple)
            format.setLineHeight(p.lineSpacing * 100 / 240, QTextBlockFormat::ProportionalHeight);
        else if (p.lineSpacing < 0)
            format.setLineHeight(KVTwips::toQtPixels(-p.lineSpacing), QTextBlockFormat::FixedHeight);
        else if (p.lineSpacing > 0)
            format.setLineHeight(KVTwips::toQtPixels(p.lineSpacing), QTextBlockFormat::MinimumHeight);
        if (!p.tabs.isEmpty())
            KVTabStop::set(format, p.tabs);
        if (p.keepWithNext)
            format.setProperty(KVTextProperty::KeepWithNext, true);
        if (p.keepTogether)
            format.setProperty(KVTextProperty::KeepTogether, true);
        if (p.pageBreakBefore)
            format.setProperty(KVTextProperty::PageBreakBefore, true);
        if (p.borderBottom > 0)
            format.setProperty(KVTextProperty::BorderBottom, p.borderBottom);
        if (const QColor color = colorAt(p.shading); color.isValid())
            format.setBackground(color);
        return format;
    }

    // Makes the block and the table that content of the current state belongs in.
    void prepareContent()
    {
        Sink &s = sink();
        const bool inTable = state().paragraph.inTable;
        // The paragraph's \intbl decides whether the content belongs in a table, so the first
        // content of a table opens it and the first content outside it closes it.
        if (inTable && !s.table)
            openTable(s);
        else if (!inTable && s.table)
            closeTable(s);
        // After \row, the next content in the table starts a new row at column 0.
        if (inTable && s.rowEnded) {
            s.table->appendRows(1);
            s.row = s.table->rows() - 1;
            s.column = 0;
            s.rowEnded = false;
            s.cellEnded = false;
            s.cursor = s.table->cellAt(s.row, 0).firstCursorPosition();
            s.pending = false;
        }
        if (inTable && s.cellEnded)
            moveToNextCell(s);
        // The new block is made only now, so a \par that ends the text leaves no empty paragraph
        // behind. It gets its formats in applyParagraph.
        if (s.pending) {
            s.cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            s.pending = false;
        }
    }

    void flushRun()
    {
        if (m_run.isEmpty())
            return;
        const QString run = m_run;
        m_run.clear();
        prepareContent();
        // The run is inserted with the format its own characters had, which may differ from the
        // group's state by now.
        sink().cursor.insertText(run, charFormat(m_runChars));
    }

    void insertObject(const QTextCharFormat &format)
    {
        flushRun();
        prepareContent();
        // The format of the object character carries the marker or field that it stands for.
        sink().cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    }

    void applyParagraph(Sink &s)
    {
        // Applied when the paragraph ends, because RTF gives a paragraph's properties anywhere
        // before its \par.
        QTextBlockFormat format = blockFormat(state().paragraph);
        if (s.pageBreakNext) {
            format.setProperty(KVTextProperty::PageBreakBefore, true);
            s.pageBreakNext = false;
        }
        const ListReference list = resolved(state().paragraph.list);
        if (list.kind != KVListKind::None) {
            // Word's indents include the list's, and its marker hangs in front of the text.
            format.setLeftMargin(qMax(0.0, format.leftMargin() - KVListStyle::levelIndent(list.level + 1, s.text)));
            // A negative first-line indent was room for the marker, which now hangs in front of
            // the text by itself.
            if (format.textIndent() < 0)
                format.clearProperty(QTextFormat::TextIndent);
        }
        // Applying the format here sets the block at the cursor, which is the paragraph just
        // ended.
        s.cursor.setBlockFormat(format);
        // Merged, as in a table cell this is also the cell's format.
        s.cursor.mergeBlockCharFormat(charFormat(state().chars));
        joinList(s, list);
    }

    // Paragraphs of one list and level are numbered on; an item of a higher
    // level starts the deeper levels anew, and the older numbering ends at the
    // first paragraph without one.
    static void joinList(Sink &s, const ListReference &list)
    {
        const int key = listKey(list);
        for (auto it = s.lists.begin(); it != s.lists.end();) {
            // key / 16 is the override number. A paragraph erases the deeper levels of its own
            // list, so after an item at \ls1\ilvl0 (key 16) an item at level 1 (key 17) starts
            // again at its own start.
            const bool deeper = it.key() / 16 == list.override && it.key() > key;
            // A paragraph with no list ends every older \pn numbering. Word 97 lists keep counting
            // across such paragraphs.
            const bool ended = list.kind == KVListKind::None && it.key() / 16 == 0;
            it = deeper || ended ? s.lists.erase(it) : std::next(it);
        }
        if (list.kind == KVListKind::None)
            return;
        QTextList *current = s.lists.value(key);
        // The same kind continues the list. Another kind starts a new list with this paragraph's
        // start value.
        if (current && KVListStyle::kindOf(current->format()) == list.kind)
            current->add(s.cursor.block());
        else
            s.lists.insert(key, s.cursor.createList(KVListStyle::format(list.kind, list.level + 1, list.start)));
    }

    void paragraphEnd()
    {
        // Outside text, \par ends nothing.
        if (state().destination != Destination::Text)
            return;
        flushRun();
        // Makes sure there is a block to format, for example after two \par in a row.
        prepareContent();
        applyParagraph(sink());
        sink().pending = true;
    }

    void cellEnd()
    {
        if (state().destination != Destination::Text)
            return;
        flushRun();
        // A \cell counts as table content even without \intbl, so it opens a table when none is
        // open.
        state().paragraph.inTable = true;
        prepareContent();
        applyParagraph(sink());
        ++sink().column;
        sink().cellEnded = true;
    }

    void moveToNextCell(Sink &s)
    {
        s.cellEnded = false;
        // A row with more cells than the table gets a new column, up to kMaxColumns.
        if (s.column >= s.table->columns()) {
            if (s.table->columns() >= kMaxColumns) {
                // More cells than a table may have: they stay in the last one.
                s.column = s.table->columns() - 1;
                s.pending = true;
                return;
            }
            s.table->appendColumns(1);
        }
        s.cursor = s.table->cellAt(s.row, s.column).firstCursorPosition();
        s.pending = false;
    }

    void rowEnd()
    {
        if (state().destination != Destination::Text)
            return;
        flushRun();
        Sink &s = sink();
        // A \row with no table open changes nothing.
        if (!s.table)
            return;
        // The row's definition comes before its content but is applied at \row, when the row's
        // cells exist.
        applyRowDefinition(s);
        s.rowEnded = true;
    }

    void openTable(Sink &s)
    {
        QTextTableFormat format;
        format.setBorderCollapse(true);
        format.setBorder(0);
        format.setCellSpacing(0);
        format.setCellPadding(KVTwips::toQtPixels(m_row.gap));
        QList<QTextLength> widths;
        double left = 0;
        // Widths are the distances between \cellx positions: \cellx2000\cellx5000 gives 2000 and
        // 3000 twips. Cells of automatic width get no constraint.
        for (const CellDefinition &cell : m_row.cells) {
            widths.append(cell.automaticWidth ? QTextLength()
                                              : QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(qMax(0.0, cell.right - left))));
            left = cell.right;
        }
        if (!widths.isEmpty())
            format.setColumnWidthConstraints(widths);
        // Only the unit 3, twips, gives the table a fixed width.
        if (m_row.widthUnit == 3 && m_row.width > 0)
            format.setWidth(QTextLength(QTextLength::FixedLength, KVTwips::toQtPixels(m_row.width)));
        // The table starts with one row, and with as many columns as the first row defines, at
        // least one.
        s.table = s.cursor.insertTable(1, qMax(1, int(m_row.cells.size())), format);
        s.row = 0;
        s.column = 0;
        s.rowEnded = false;
        s.cellEnded = false;
        s.pending = false;
        s.rowCells.clear();
        s.cursor = s.table->cellAt(0, 0).firstCursorPosition();
    }

    void applyRowDefinition(Sink &s)
    {
        // Definitions beyond the table's columns, and columns beyond the definitions, are left
        // alone.
        const int columns = qMin(int(m_row.cells.size()), s.table->columns());
        for (int column = 0; column < columns; ++column) {
            const CellDefinition &definition = m_row.cells[column];
            QTextTableCell cell = s.table->cellAt(s.row, column);
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            // Top is the default, so it is not stored.
            if (definition.alignment != QTextCharFormat::AlignTop)
                format.setVerticalAlignment(definition.alignment);
            const int widths[] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellBottomBorder,
                                  QTextFormat::TableCellLeftBorder, QTextFormat::TableCellRightBorder};
            const int styles[] = {QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellBottomBorderStyle,
                                  QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellRightBorderStyle};
            const int brushes[] = {QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellBottomBorderBrush,
                                   QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellRightBorderBrush};
            const int paddings[] = {QTextFormat::TableCellTopPadding, QTextFormat::TableCellBottomPadding,
                                    QTextFormat::TableCellLeftPadding, QTextFormat::TableCellRightPadding};
            // Only paddings the file gave are set. The others follow the table's cell padding.
            for (int side = 0; side < 4; ++side)
                if (definition.paddings[size_t(side)] >= 0)
                    format.setProperty(paddings[side], KVTwips::toQtPixels(definition.paddings[size_t(side)]));
            for (int side = 0; side < 4; ++side) {
                if (definition.borders[size_t(side)] <= 0)
                    continue;
                format.setProperty(widths[side], KVTwips::toQtPixels(definition.borders[size_t(side)]));
                format.setProperty(styles[side], QTextFrameFormat::BorderStyle_Solid);
                if (const QColor color = colorAt(definition.borderColors[size_t(side)]); color.isValid())
                    format.setProperty(brushes[side], QBrush(color));
            }
            if (const QColor color = colorAt(definition.shading); color.isValid())
                format.setBackground(color);
            // The row height goes to every cell of the row, kept positive, with a separate flag
            // for an exact height.
            if (m_row.height != 0) {
                format.setProperty(KVTextProperty::RowHeight, qAbs(m_row.height));
                if (m_row.height < 0)
                    format.setProperty(KVTextProperty::RowHeightExact, true);
            }
            cell.setFormat(format);
        }
        // Kept, together with the merge flags, until closeTable.
        s.rowCells.append(m_row.cells);
    }

    void closeTable(Sink &s)
    {
        mergeCells(s);
        // lastCursorPosition is inside the last cell. NextBlock moves to the block after the
        // table.
        s.cursor = s.table->lastCursorPosition();
        s.cursor.movePosition(QTextCursor::NextBlock);
        s.table = nullptr;
        s.pending = false;
        s.rowEnded = false;
    }

    static void mergeCells(Sink &s)
    {
        const int rows = qMin(int(s.rowCells.size()), s.table->rows());
        for (int row = 0; row < rows; ++row) {
            const auto &cells = s.rowCells[row];
            for (int column = 0; column < cells.size() && column < s.table->columns(); ++column) {
                int span = 1;
                // A \clmgf cell joins the \clmrg cells that follow it: [\clmgf, \clmrg, plain]
                // gives a span of 2 at column 0.
                if (cells[column].mergeFirst) {
                    while (column + span < cells.size() && cells[column + span].merged)
                        ++span;
                }
                int rowSpan = 1;
                // A \clvmgf cell joins the cells of the same column below it, for as long as they
                // carry \clvmrg.
                if (cells[column].verticalFirst) {
                    while (row + rowSpan < rows && column < s.rowCells[row + rowSpan].size()
                           && s.rowCells[row + rowSpan][column].verticalMerged)
                        ++rowSpan;
                }
                // Spans are cut at the table's last column.
                span = qMin(span, s.table->columns() - column);
                if (span > 1 || rowSpan > 1)
                    s.table->mergeCells(row, column, rowSpan, span);
            }
        }
    }

    void finishSink(Sink &s)
    {
        flushRun();
        if (s.table)
            closeTable(s);
        // A sink ended by \par had its paragraph formatted then. Otherwise the last paragraph gets
        // the properties in force now.
        if (!s.pending)
            applyParagraph(s);
    }

    void sectionBreak()
    {
        // Only text of the body breaks sections. A \sect inside a header or footer does nothing.
        if (state().sink != 0)
            return;
        flushRun();
        finishSink(m_sinks.front());
        // The new section begins with the page setup of the old one. Its body gets a new sink, so
        // tables and lists start fresh.
        m_section = &m_document.appendSection(m_section->pageSetup());
        m_sinks.front() = sinkFor(m_section->body());
    }

    void startFieldResult()
    {
        GroupState &s = state();
        if (s.field < 0) {
            s.destination = Destination::Skip;
            return;
        }
        Field &field = m_fields[size_t(s.field)];
        s.destination = Destination::Text;
        // A further \fldrslt of the same field just takes text.
        if (field.resultStarted)
            return;
        field.resultStarted = true;
        // When insertFieldStart returns false, the file's result is skipped, because these fields
        // are shown by their object.
        if (!insertFieldStart(field))
            s.destination = Destination::Skip; // text fields compute their own text
    }

    // Inserts what the instruction stands for; false when the result text is not wanted.
    bool insertFieldStart(Field &field)
    {
        const QStringList words = instructionWords(field.instruction);
        const QString type = words.value(0).toUpper();
        const QString argument = words.value(1);
        const QTextCharFormat format = charFormat(state().chars);
        // Marker fields get a start marker that holds the first argument, such as the field name,
        // and an end marker after the result.
        if (type == QLatin1String("MERGEFIELD") || type == QLatin1String("FORMTEXT") || type == QLatin1String("HYPERLINK")) {
            field.kind = type == QLatin1String("MERGEFIELD") ? KVFieldKind::Data
                         : type == QLatin1String("FORMTEXT") ? KVFieldKind::Form
                                                             : KVFieldKind::Choice;
            field.hasEnd = true;
            insertObject(KVFields::beginMarkerFormat(format, field.kind, argument));
            return true;
        }
        if (type == KVCheckBox::fieldName()) {
            // For a check box, the third word gives the source and the second the value. With no
            // second word the value is "false".
            insertObject(KVFields::checkBoxFormat(format, words.value(2, KVCheckBox::defaultSource()),
                                                  words.size() > 1 ? argument : QStringLiteral("false")));
            return false;
        }
        if (isTextFieldName(type)) {
            insertObject(KVFields::textFieldFormat(format, type));
            return false;
        }
        // Fields of unknown type insert nothing and keep their result as plain text.
        return true; // other fields show their result as plain text
    }

    void finishField(int index)
    {
        Field &field = m_fields[size_t(index)];
        // A field with no \fldrslt still gets its marker when its group closes.
        if (!field.resultStarted) {
            field.resultStarted = true;
            insertFieldStart(field);
        }
        if (field.hasEnd)
            insertObject(KVFields::endMarkerFormat(charFormat(state().chars), field.kind));
    }

    struct Picture
    {
        bool supported = false;
        int widthGoal = 0, heightGoal = 0;
        int scaleX = 100, scaleY = 100;
    };

    void finishPicture()
    {
        if (!m_picture.supported || m_pictureHex.isEmpty())
            return;
        // Goal size times scale: \picwgoal1440 with \picscalex50 gives 720 twips.
        const QSizeF size(m_picture.widthGoal * m_picture.scaleX / 100.0, m_picture.heightGoal * m_picture.scaleY / 100.0);
        // The group still has the picture's destination; the picture belongs to the text around it.
        GroupState &s = state();
        const Destination destination = s.destination;
        s.destination = Destination::Text;
        prepareContent();
        m_document.insertPicture(sink().cursor, QByteArray::fromHex(m_pictureHex), size);
        s.destination = destination;
        m_pictureHex.clear();
    }

    // A reference to the caller's bytes. The reader lives only for one read() call.
    const QByteArray &m_data;
    KVDocument &m_document;
    qsizetype m_pos = 0;
    std::vector<GroupState> m_groups;
    std::vector<Sink> m_sinks;
    KVSection *m_section = nullptr;
    // How many groups beyond kMaxDepth are open. While it is above 0, text and words are dropped.
    int m_overflow = 0;
    bool m_ignorable = false;
    int m_skipUnicode = 0;

    QString m_run;
    CharState m_runChars;

    QHash<int, QString> m_fonts;
    int m_fontIndex = -1;
    QString m_fontName;
    int m_defaultFont = 0;
    // Starts with one invalid entry. colorAt treats index 0 as no colour.
    QList<QColor> m_colors{QColor()};
    QColor m_color;
    bool m_colorComplete = false;

    std::vector<Field> m_fields;
    Picture m_picture;
    QByteArray m_pictureHex;
    // Name and value of the \docvar being read, one entry per inner group.
    QStringList m_variable;

    QList<ListDefinition> m_listDefinitions;
    QHash<int, int> m_listOverrides; // \ls number → \listid
    int m_overrideListId = 0;
    ListReference m_numbering; // the \pn group being read
    // 0 stands for decimal, until the \pn group sets another format.
    int m_numberingFormat = 0;
    QString m_numberingText;

    RowDefinition m_row;
    CellDefinition m_cell;
    // Set by \brdrb and the \clbrdr words, and read by the width, kind and colour words that
    // follow.
    BorderTarget m_border = BorderTarget::None;
};

} // namespace

namespace KVRtfFormat {

bool read(const QByteArray &data, KVDocument &document, QString *error)
{
    // Input that is not recognised as RTF still clears the document before the reader returns
    // false.
    if (!recognises(data)) {
        document.clear();
        if (error)
            *error = QStringLiteral("Kein RTF");
        return false;
    }
    return RtfReader(data, document).read(error);
}

} // namespace KVRtfFormat
