#include "document/KVPdfJoin.h"

#include "core/KVOutputGuard.h"
#include "document/KVPdfExport.h"

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>

namespace {

enum class TokenType { End, Integer, Real, Name, String, DictOpen, DictClose, ArrayOpen, ArrayClose, Keyword };

struct Token
{
    TokenType type = TokenType::End;
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The tokens of the PDF object syntax. Strings are taken whole, so that
// nothing inside them is ever read as a reference.
class PdfLexer
{
public:
    PdfLexer(QByteArrayView data, qsizetype position, qsizetype end)
        : m_data(data.first(end))
        , m_pos(position)
    {
    }

    qsizetype position() const { return m_pos; }

    Token next()
    {
        skipBlanks();
        if (m_pos >= m_data.size())
            return {TokenType::End, m_pos, m_pos};
        const qsizetype begin = m_pos;
        const char c = m_data[m_pos++];
        switch (c) {
        case '(':
            skipLiteralString();
            return make(TokenType::String, begin);
        case '<':
            if (peek() == '<') {
                ++m_pos;
                return make(TokenType::DictOpen, begin);
            }
            while (m_pos < m_data.size() && m_data[m_pos++] != '>') {
            }
            return make(TokenType::String, begin);
        case '>':
            if (peek() == '>') {
                ++m_pos;
                return make(TokenType::DictClose, begin);
            }
            return make(TokenType::Keyword, begin);
        case '[':
            return make(TokenType::ArrayOpen, begin);
        case ']':
            return make(TokenType::ArrayClose, begin);
        case '/':
            skipRegular();
            return make(TokenType::Name, begin);
        default:
            if (isDelimiter(c))
                return make(TokenType::Keyword, begin);
            skipRegular();
            return make(classify(m_data.sliced(begin, m_pos - begin)), begin);
        }
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
    static bool isDelimiter(char c)
    {
        switch (c) {
        case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
            return true;
        default:
            return false;
        }
    }

    static TokenType classify(QByteArrayView text)
    {
        bool digits = false;
        bool point = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9')
                digits = true;
            else if (c == '.' && !point)
                point = true;
            else if (!((c == '+' || c == '-') && i == 0))
                return TokenType::Keyword;
        }
        return !digits ? TokenType::Keyword : point ? TokenType::Real : TokenType::Integer;
    }

    char peek() const { return m_pos < m_data.size() ? m_data[m_pos] : '\0'; }
    Token make(TokenType type, qsizetype begin) const { return {type, begin, qMin(m_pos, m_data.size())}; }

    void skipBlanks()
    {
        while (m_pos < m_data.size()) {
            if (m_data[m_pos] == '%') {
                while (m_pos < m_data.size() && m_data[m_pos] != '\n' && m_data[m_pos] != '\r')
                    ++m_pos;
            } else if (isBlank(m_data[m_pos])) {
                ++m_pos;
            } else {
                return;
            }
        }
    }

    void skipLiteralString()
    {
        int depth = 1;
        while (depth > 0 && m_pos < m_data.size()) {
            const char c = m_data[m_pos++];
            if (c == '\\')
                ++m_pos;
            else if (c == '(')
                ++depth;
            else if (c == ')')
                --depth;
        }
    }

    void skipRegular()
    {
        while (m_pos < m_data.size() && !isBlank(m_data[m_pos]) && !isDelimiter(m_data[m_pos]))
            ++m_pos;
    }

    QByteArrayView m_data;
    qsizetype m_pos;
};

// One value of a dictionary: its text range; a reference "n g R" counts as one value.
struct Value
{
    Token first;
    qsizetype begin = 0;
    qsizetype end = 0;
};

bool isKeyword(QByteArrayView data, const Token &token, QByteArrayView keyword)
{
    return token.type == TokenType::Keyword && data.sliced(token.begin, token.end - token.begin) == keyword;
}

bool readValue(QByteArrayView data, PdfLexer &lexer, Value &value)
{
    const Token first = lexer.next();
    value = {first, first.begin, first.end};
    switch (first.type) {
    case TokenType::DictOpen:
    case TokenType::ArrayOpen:
        for (int depth = 1; depth > 0;) {
            const Token token = lexer.next();
            if (token.type == TokenType::End)
                return false;
            if (token.type == TokenType::DictOpen || token.type == TokenType::ArrayOpen)
                ++depth;
            else if (token.type == TokenType::DictClose || token.type == TokenType::ArrayClose)
                --depth;
            value.end = token.end;
        }
        return true;
    case TokenType::Integer: {
        PdfLexer ahead = lexer;
        const Token generation = ahead.next();
        const Token r = ahead.next();
        if (generation.type == TokenType::Integer && isKeyword(data, r, "R")) {
            lexer = ahead;
            value.end = r.end;
        }
        return true;
    }
    case TokenType::End:
    case TokenType::DictClose:
    case TokenType::ArrayClose:
        return false;
    default:
        return true;
    }
}

// The entries of a dictionary whose "<<" the lexer has just read.
bool readDictionary(QByteArrayView data, PdfLexer &lexer, QMap<QByteArray, Value> &entries)
{
    for (;;) {
        const Token key = lexer.next();
        if (key.type == TokenType::DictClose)
            return true;
        Value value;
        if (key.type != TokenType::Name || !readValue(data, lexer, value))
            return false;
        entries.insert(data.sliced(key.begin, key.end - key.begin).toByteArray(), value);
    }
}

int integerOf(QByteArrayView data, const Value &value)
{
    return value.first.type == TokenType::Integer ? data.sliced(value.first.begin, value.first.end - value.first.begin).toInt()
                                                  : -1;
}

struct Replacement
{
    qsizetype begin;
    qsizetype end;
    QByteArray text;
};

// Calls found with the number's token of every reference "number g R" in data[begin, end).
void forEachReference(QByteArrayView data, qsizetype begin, qsizetype end, const std::function<void(const Token &)> &found)
{
    PdfLexer lexer(data, begin, end);
    Token older, old;
    for (Token token = lexer.next(); token.type != TokenType::End; token = lexer.next()) {
        if (isKeyword(data, token, "R") && older.type == TokenType::Integer && old.type == TokenType::Integer)
            found(older);
        older = old;
        old = token;
    }
}

int tokenNumber(QByteArrayView data, const Token &token)
{
    return data.sliced(token.begin, token.end - token.begin).toInt();
}

// The text of data[begin, end) with every reference renumbered and the given
// ranges replaced (references inside them are left to the replacement).
QByteArray renumbered(QByteArrayView data, qsizetype begin, qsizetype end, const std::function<int(int)> &number,
                      QList<Replacement> replacements = {})
{
    const qsizetype given = replacements.size();
    forEachReference(data, begin, end, [&](const Token &reference) {
        const bool replaced = std::any_of(replacements.cbegin(), replacements.cbegin() + given, [&](const Replacement &r) {
            return reference.begin >= r.begin && reference.begin < r.end;
        });
        if (!replaced)
            replacements.append({reference.begin, reference.end, QByteArray::number(number(tokenNumber(data, reference)))});
    });
    std::sort(replacements.begin(), replacements.end(), [](const Replacement &a, const Replacement &b) { return a.begin < b.begin; });
    QByteArray text;
    qsizetype at = begin;
    for (const Replacement &replacement : replacements) {
        text.append(data.sliced(at, replacement.begin - at));
        text += replacement.text;
        at = replacement.end;
    }
    return text.append(data.sliced(at, end - at));
}

// One file to be joined, mapped into memory, with the newest place of every object.
class PdfPart
{
public:
    bool open(const QString &fileName)
    {
        m_file = std::make_unique<QFile>(fileName);
        if (!m_file->open(QIODevice::ReadOnly) || m_file->size() == 0)
            return false;
        const uchar *mapped = m_file->map(0, m_file->size());
        if (!mapped)
            return false;
        m_data = QByteArrayView(reinterpret_cast<const char *>(mapped), m_file->size());
        return readCrossReferences() && readPageTree();
    }

    QByteArrayView data() const { return m_data; }
    const QMap<int, qsizetype> &objects() const { return m_objects; }
    int size() const { return m_size; }
    int root() const { return m_root; }
    int info() const { return m_info; }
    int pages() const { return m_pages; }
    int pageCount() const { return m_pageCount; }
    // Where the first object begins: the file's header lies before it.
    qsizetype firstObject() const { return m_boundaries.first(); }

    // The range of an object's text after "n g obj", up to the next object or cross-reference table.
    bool objectBody(int number, qsizetype &begin, qsizetype &end) const
    {
        const qsizetype offset = m_objects.value(number, -1);
        if (offset < 0)
            return false;
        end = *std::upper_bound(m_boundaries.cbegin(), m_boundaries.cend(), offset);
        PdfLexer lexer(m_data, offset, end);
        const Token object = lexer.next();
        const Token generation = lexer.next();
        const Token keyword = lexer.next();
        begin = lexer.position();
        return object.type == TokenType::Integer && m_data.sliced(object.begin, object.end - object.begin).toInt() == number
               && generation.type == TokenType::Integer && isKeyword(m_data, keyword, "obj");
    }

    // Like objectBody; textEnd is where the stream's data or "endobj" begins:
    // only the text before it is read, the data is copied as it is.
    bool objectText(int number, qsizetype &begin, qsizetype &textEnd, qsizetype &end) const
    {
        if (!objectBody(number, begin, end))
            return false;
        PdfLexer lexer(m_data, begin, end);
        Token token = lexer.next();
        while (token.type != TokenType::End && !isKeyword(m_data, token, "stream") && !isKeyword(m_data, token, "endobj"))
            token = lexer.next();
        textEnd = token.begin;
        return token.type != TokenType::End;
    }

    // The page tree's "Kids" and "Count" entries.
    Value kids() const { return m_kids; }
    Value count() const { return m_count; }

private:
    bool readCrossReferences()
    {
        const qsizetype startXref = m_data.lastIndexOf(QByteArrayView("startxref"));
        if (startXref < 0)
            return false;
        PdfLexer tail(m_data, startXref + 9, m_data.size());
        const Token first = tail.next();
        qsizetype section = first.type == TokenType::Integer ? m_data.sliced(first.begin, first.end - first.begin).toLongLong() : -1;
        QSet<qsizetype> seen;
        // The newest section comes first; what it says of an object counts.
        while (section >= 0) {
            if (section >= m_data.size() || seen.contains(section))
                return false;
            seen.insert(section);
            m_boundaries.append(section);
            section = readSection(section);
            if (section < -1)
                return false;
        }
        m_boundaries.append(m_data.size());
        std::sort(m_boundaries.begin(), m_boundaries.end());
        m_boundaries.erase(std::unique(m_boundaries.begin(), m_boundaries.end()), m_boundaries.end());
        return m_root > 0 && m_size > 0 && !m_objects.isEmpty();
    }

    // Reads one table and its trailer; returns where the older table lies, -1 for none, -2 on damage.
    qsizetype readSection(qsizetype at)
    {
        PdfLexer lexer(m_data, at, m_data.size());
        if (!isKeyword(m_data, lexer.next(), "xref"))
            return -2;
        const auto number = [this](const Token &token) {
            return token.type == TokenType::Integer ? m_data.sliced(token.begin, token.end - token.begin).toLongLong() : -1;
        };
        for (Token token = lexer.next(); !isKeyword(m_data, token, "trailer"); token = lexer.next()) {
            const qint64 firstNumber = number(token);
            const qint64 entries = number(lexer.next());
            if (firstNumber < 0 || entries < 0)
                return -2;
            for (qint64 i = 0; i < entries; ++i) {
                const qint64 offset = number(lexer.next());
                const qint64 generation = number(lexer.next());
                const Token kind = lexer.next();
                if (offset < 0 || generation < 0)
                    return -2;
                if (!isKeyword(m_data, kind, "n"))
                    continue;
                if (offset >= m_data.size())
                    return -2;
                m_boundaries.append(offset);
                if (!m_objects.contains(int(firstNumber + i)))
                    m_objects.insert(int(firstNumber + i), offset);
            }
        }
        QMap<QByteArray, Value> trailer;
        if (lexer.next().type != TokenType::DictOpen || !readDictionary(m_data, lexer, trailer))
            return -2;
        if (m_size < 0)
            m_size = integerOf(m_data, trailer.value("/Size"));
        if (m_root < 0)
            m_root = integerOf(m_data, trailer.value("/Root"));
        if (m_info < 0)
            m_info = integerOf(m_data, trailer.value("/Info"));
        if (!trailer.contains("/Prev"))
            return -1;
        const int previous = integerOf(m_data, trailer.value("/Prev"));
        return previous < 0 ? -2 : previous;
    }

    bool readObjectDictionary(int number, QMap<QByteArray, Value> &entries) const
    {
        qsizetype begin = 0;
        qsizetype end = 0;
        if (!objectBody(number, begin, end))
            return false;
        PdfLexer lexer(m_data, begin, end);
        return lexer.next().type == TokenType::DictOpen && readDictionary(m_data, lexer, entries);
    }

    bool readPageTree()
    {
        QMap<QByteArray, Value> catalog;
        QMap<QByteArray, Value> tree;
        if (!readObjectDictionary(m_root, catalog))
            return false;
        m_pages = integerOf(m_data, catalog.value("/Pages"));
        if (m_pages <= 0 || m_pages == m_info || !readObjectDictionary(m_pages, tree))
            return false;
        m_kids = tree.value("/Kids");
        m_count = tree.value("/Count");
        m_pageCount = integerOf(m_data, m_count);
        return m_kids.first.type == TokenType::ArrayOpen && m_pageCount >= 0;
    }

    std::unique_ptr<QFile> m_file;
    QByteArrayView m_data;
    QMap<int, qsizetype> m_objects;
    QList<qsizetype> m_boundaries; // where objects and tables begin, and the end of the file
    int m_size = -1;
    int m_root = -1;
    int m_info = -1;
    int m_pages = -1;
    int m_pageCount = 0;
    Value m_kids;
    Value m_count;
};

// A PDF file being written object by object, with its cross-reference table at the end.
class PdfOutput
{
public:
    explicit PdfOutput(QIODevice &file)
        : m_file(file)
    {
    }

    bool write(QByteArrayView data)
    {
        m_written += data.size();
        return m_file.write(data.data(), data.size()) == data.size();
    }

    // Copies an object of a file under its new number, its references
    // renumbered; the file's page tree gets the given kids and page count.
    bool copyObject(const PdfPart &part, int number, const std::function<int(int)> &numbering, const QByteArray &kids,
                    int pageCount)
    {
        qsizetype begin = 0;
        qsizetype textEnd = 0;
        qsizetype end = 0;
        if (!part.objectText(number, begin, textEnd, end))
            return false;
        QList<Replacement> replacements;
        if (number == part.pages()) {
            replacements.append({part.kids().begin, part.kids().end, kids});
            replacements.append({part.count().begin, part.count().end, QByteArray::number(pageCount)});
        }
        return writeObject(numbering(number), renumbered(part.data(), begin, textEnd, numbering, replacements)
                                                  .append(part.data().sliced(textEnd, end - textEnd)));
    }

    bool writeObject(int number, QByteArrayView body)
    {
        if (number >= m_offsets.size())
            m_offsets.resize(number + 1, -1);
        m_offsets[number] = m_written;
        return write(QByteArray::number(number) + " 0 obj") && write(body);
    }

    bool writeTrailer(int root, int info)
    {
        const qint64 table = m_written;
        QByteArray text = "xref\n0 " + QByteArray::number(m_offsets.size()) + "\n";
        for (qsizetype number = 0; number < m_offsets.size(); ++number) {
            text += m_offsets[number] < 0 || number == 0
                        ? QByteArray("0000000000 65535 f\r\n")
                        : QByteArray::number(m_offsets[number]).rightJustified(10, '0') + " 00000 n\r\n";
        }
        text += "trailer\n<<\n/Size " + QByteArray::number(m_offsets.size()) + "\n/Root " + QByteArray::number(root) + " 0 R\n";
        if (info > 0)
            text += "/Info " + QByteArray::number(info) + " 0 R\n";
        text += ">>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
        return write(text);
    }

private:
    QIODevice &m_file;
    qint64 m_written = 0;
    QList<qint64> m_offsets{-1};
};

// The objects that the catalog, the information and the given pages refer
// to, in order of their numbers. The page tree is among them but not followed:
// it is written with these pages alone, so its other pages and what only they
// use stay out.
bool neededObjects(const PdfPart &file, const QList<int> &pages, QList<int> &needed)
{
    QSet<int> found{file.pages()};
    QList<int> waiting = pages;
    waiting << file.root() << file.info();
    while (!waiting.isEmpty()) {
        const int number = waiting.takeLast();
        if (number <= 0 || found.contains(number))
            continue;
        qsizetype begin = 0;
        qsizetype textEnd = 0;
        qsizetype end = 0;
        if (!file.objectText(number, begin, textEnd, end))
            return false;
        found.insert(number);
        forEachReference(file.data(), begin, textEnd,
                         [&](const Token &reference) { waiting.append(tokenNumber(file.data(), reference)); });
    }
    needed = QList<int>(found.cbegin(), found.cend());
    std::sort(needed.begin(), needed.end());
    return true;
}

// A file of the given pages of another and what they need.
bool writePages(const PdfPart &whole, const QList<int> &pages, const QString &fileName, QString &error)
{
    QList<int> numbers;
    if (!neededObjects(whole, pages, numbers)) {
        error = KVPdfExport::writeError();
        return false;
    }
    // Numbered anew from 1, so the cross-reference table lists these objects only.
    QHash<int, int> newNumbers;
    for (qsizetype n = 0; n < numbers.size(); ++n)
        newNumbers.insert(numbers[n], int(n + 1));
    const auto numbering = [&newNumbers](int number) { return newNumbers.value(number); };
    QByteArray kids = "[";
    for (const int page : pages)
        kids += QByteArray::number(numbering(page)) + " 0 R ";
    kids += ']';

    // A file of the caller's temporary folder: a failure fails the whole run.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = KVPdfExport::writeError(file.errorString());
        return false;
    }
    PdfOutput part(file);
    bool ok = part.write(whole.data().first(whole.firstObject()));
    for (qsizetype n = 0; ok && n < numbers.size(); ++n)
        ok = part.copyObject(whole, numbers[n], numbering, kids, int(pages.size()));
    if (!ok || !part.writeTrailer(numbering(whole.root()), numbering(whole.info())) || !file.flush()) {
        error = KVPdfExport::writeError();
        return false;
    }
    return true;
}

} // namespace

namespace KVPdfJoin {

bool join(const QStringList &parts, const QString &fileName, QString &error)
{
    std::vector<PdfPart> files(size_t(parts.size()));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!files[size_t(i)].open(parts[i])) {
            error = KVPdfExport::writeError();
            return false;
        }
    }
    if (files.empty()) {
        error = KVPdfExport::writeError();
        return false;
    }

    // Objects of a later file come behind those of the files before; references
    // to a file's page tree go to the joined tree, which takes the first file's number.
    const PdfPart &first = files.front();
    QList<int> bases;
    int base = 0;
    for (const PdfPart &part : files) {
        bases.append(base);
        base += part.size();
    }
    const auto numbering = [&](size_t index) {
        return [&, index](int number) { return number == files[index].pages() ? first.pages() : bases[qsizetype(index)] + number; };
    };

    QByteArray kids = "[";
    int pageCount = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const Value list = files[i].kids();
        kids += renumbered(files[i].data(), list.begin + 1, list.end - 1, numbering(i)) + ' ';
        pageCount += files[i].pageCount();
    }
    kids += ']';

    TKVOutputFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = KVPdfExport::writeError(file.errorString());
        return false;
    }
    PdfOutput joined(file);
    bool ok = joined.write(first.data().first(first.firstObject()));
    for (size_t i = 0; ok && i < files.size(); ++i) {
        const PdfPart &part = files[i];
        for (auto it = part.objects().cbegin(); ok && it != part.objects().cend(); ++it) {
            const int number = it.key();
            if (i > 0 && (number == part.pages() || number == part.root() || number == part.info()))
                continue;
            ok = joined.copyObject(part, number, numbering(i), kids, pageCount);
        }
    }
    if (!ok || !joined.writeTrailer(first.root(), first.info()) || !file.commit()) {
        error = KVPdfExport::writeError();
        return false;
    }
    return true;
}

bool split(const QString &fileName, const QList<int> &pageCounts, const QStringList &parts, QString &error)
{
    PdfPart whole;
    QList<int> pages;
    if (whole.open(fileName)) {
        forEachReference(whole.data(), whole.kids().begin + 1, whole.kids().end - 1,
                         [&](const Token &page) { pages.append(tokenNumber(whole.data(), page)); });
    }
    if (pages.isEmpty() || pageCounts.size() != parts.size()
        || std::accumulate(pageCounts.cbegin(), pageCounts.cend(), 0) != pages.size()) {
        error = KVPdfExport::writeError();
        return false;
    }
    qsizetype firstPage = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!writePages(whole, pages.mid(firstPage, pageCounts[i]), parts[i], error))
            return false;
        firstPage += pageCounts[i];
    }
    return true;
}

} // namespace KVPdfJoin
