/*
 * Scans raw XML bytes from one '<' to the next, recognising comments, CDATA sections, processing
 * instructions and ordinary tags, and passes over quoted attribute values. Outside a wanted
 * element, a non-empty start tag with a wanted name opens a skip. Start and end tags of the same
 * name then count the depth until the matching end tag records the content range. Afterwards all
 * ranges are cut out in one copy. A construct it cannot follow, or a skip that never closes,
 * returns the input unchanged.
 */
#include "exchange/KVXmlSkip.h"

#include <QList>
#include <QPair>

#include <cstring>
#include <optional>

namespace {

bool isNameEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

bool startsAt(const QByteArray &bytes, qsizetype position, const char *text)
{
    const qsizetype length = qsizetype(std::strlen(text));
    // The length is checked before memcmp, so a prefix near the end of the bytes never reads past
    // them.
    return position + length <= bytes.size() && std::memcmp(bytes.constData() + position, text, size_t(length)) == 0;
}

// The position after the end of the tag that starts at `from` (its '<'), quoted attribute values passed over.
std::optional<qsizetype> tagEnd(const QByteArray &bytes, qsizetype from)
{
    char quote = 0;
    // For <a t="x>y">, the '>' inside the quotes is passed over and the result is the position
    // after the final '>'.
    for (qsizetype i = from + 1; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '<') {
            return std::nullopt;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::nullopt;
}

// The position after `terminator` from `from` on.
std::optional<qsizetype> after(const QByteArray &bytes, qsizetype from, const char *terminator)
{
    const qsizetype found = bytes.indexOf(terminator, from);
    return found < 0 ? std::nullopt : std::optional<qsizetype>(found + qsizetype(std::strlen(terminator)));
}

} // namespace

QByteArray WithoutElementContent(const QByteArray &bytes, const QStringList &names)
{
    if (names.isEmpty())
        return bytes;
    QList<QByteArray> wanted;
    for (const QString &name : names)
        wanted << name.toLatin1();
    // The length is compared first and then the letters without case, so "bild" matches a wanted
    // "Bild" but "Bilder" does not.
    const auto isWanted = [&](const char *name, qsizetype length) {
        for (const QByteArray &candidate : std::as_const(wanted))
            if (candidate.size() == length && qstrnicmp(candidate.constData(), name, size_t(length)) == 0)
                return true;
        return false;
    };
    QList<QPair<qsizetype, qsizetype>> cut; // content ranges [begin, end)
    QByteArray skipped;                      // the name of the element being left out, while inside it
    int depth = 0;                           // nested elements of that name
    qsizetype contentBegin = 0;
    qsizetype position = bytes.indexOf('<');
    while (position >= 0) {
        std::optional<qsizetype> next;
        if (startsAt(bytes, position, "<!--")) {
            // The search starts after the opening marker. An unterminated comment, CDATA section
            // or processing instruction yields nullopt, and the bytes are returned unchanged.
            next = after(bytes, position + 4, "-->");
        } else if (startsAt(bytes, position, "<![CDATA[")) {
            next = after(bytes, position + 9, "]]>");
        } else if (startsAt(bytes, position, "<?")) {
            next = after(bytes, position + 2, "?>");
        } else if (startsAt(bytes, position, "<!")) {
            return bytes; // a document type declaration may define what the reader must know
        } else {
            next = tagEnd(bytes, position);
            if (!next)
                return bytes;
            const bool closing = bytes[position + 1] == '/';
            const qsizetype nameBegin = position + (closing ? 2 : 1);
            qsizetype nameEnd = nameBegin;
            while (nameEnd < *next && !isNameEnd(bytes[nameEnd]))
                ++nameEnd;
            const char *name = bytes.constData() + nameBegin;
            const qsizetype length = nameEnd - nameBegin;
            // A tag is empty when '/' stands just before its '>', as in <Bild/>. Such a tag has no
            // content to cut and never changes the depth.
            const bool empty = !closing && bytes[*next - 2] == '/';
            // Only the outermost wanted element is tracked; wanted names nested inside it are part
            // of its content and are cut with it.
            if (skipped.isEmpty()) {
                if (!closing && !empty && isWanted(name, length)) {
                    skipped = QByteArray(name, length);
                    depth = 1;
                    contentBegin = *next;
                }
            } else if (!empty && QByteArrayView(name, length) == skipped) {
                depth += closing ? -1 : 1;
                if (depth == 0) {
                    // The range excludes both tags, so the reader still sees the element, now
                    // empty.
                    cut.append({contentBegin, position});
                    skipped.clear();
                }
            }
        }
        if (!next)
            return bytes;
        position = bytes.indexOf('<', *next);
    }
    // An element still open at the end is left for the reader to report.
    if (cut.isEmpty() || !skipped.isEmpty())
        return bytes;
    QByteArray result;
    result.reserve(bytes.size());
    qsizetype from = 0;
    // The ranges are appended in scan order, one closing before the next opens, so they are
    // ascending and never overlap.
    for (const auto &[begin, end] : std::as_const(cut)) {
        result.append(bytes.constData() + from, begin - from);
        from = end;
    }
    result.append(bytes.constData() + from, bytes.size() - from);
    return result;
}
