/*
 * Converts between bytes and KVDocument in the native, RTF, HTML and plain-text formats. Reading
 * strips a UTF-8 byte order mark, detects the format by content (RTF, then native, then HTML, else
 * plain text) and dispatches; HTML and plain input is decoded as UTF-8, with DecodeText taking
 * over when UTF-8 fails. Writing dispatches on the format the caller names; the HTML and
 * plain-text writers leave field markers out. fromText, toText and plainText carry documents in
 * the string form the pupil fields store.
 */
#include "document/KVDocumentIO.h"

#include "core/KVCodePage.h"
#include "core/KVPaths.h"
#include "document/KVDocument.h"
#include "document/KVFields.h"
#include "document/KVLengthScale.h"
#include "document/KVNativeFormat.h"
#include "document/KVRtfFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {

// HTML measures in pixels of 96 dpi.
constexpr double kTwipsPerPixel = 1440.0 / 96.0;

// Text as people write it: no control characters but tabs, line and page
// breaks, and nothing that failed to decode.
bool isText(const QString &text)
{
    for (const QChar c : text) {
        if (c == QChar::ReplacementCharacter)
            return false;
        // Below 0x20 only tab, LF, CR and form feed pass; a NUL byte, say, makes the data count as
        // not text.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f')
            return false;
    }
    return true;
}

QByteArray withoutBom(const QByteArray &data)
{
    return data.startsWith("\xEF\xBB\xBF") ? data.mid(3) : data;
}

QString decodePlain(const QByteArray &data)
{
    // The stateless decoder reports any invalid sequence through hasError; the whole data is then
    // decoded again by DecodeText.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    return utf8.hasError() ? DecodeText(data) : text;
}

bool looksLikeHtml(const QByteArray &data)
{
    // Only the first 1024 bytes, trimmed and lowercased, are looked at; an XML prolog counts only
    // with an html element in that head.
    const QByteArray head = data.left(1024).trimmed().toLower();
    return head.startsWith("<!doctype html") || head.startsWith("<html") || head.contains("<body")
           || (head.startsWith("<?xml") && head.contains("<html"));
}

void readPlain(QString text, KVDocument &document)
{
    // CR LF first, then lone CR, so a pair becomes one break, not two; form feeds become breaks
    // too, and each LF starts a paragraph when inserted. Object replacement characters are removed
    // so the text carries no markers.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\f'), QLatin1Char('\n'));
    text.remove(QChar::ObjectReplacementCharacter);
    QTextCursor(document.body()).insertText(text);
}

void readHtml(const QByteArray &data, KVDocument &document)
{
    KVTextDocument *body = document.body();
    body->setHtml(decodePlain(data));
    // HTML lengths are pixels; scaling by 1440/96 = 15 gives the twips the document uses.
    KVLengthScale::scale(*body, kTwipsPerPixel);
}

QByteArray writeHtml(const KVDocument &document)
{
    // A plain copy of the first section's body is edited, so removing fields and rescaling leave
    // the document untouched; other sections are not written.
    QTextDocument copy;
    copy.setDefaultFont(document.defaultFont());
    QTextCursor(&copy).insertFragment(QTextDocumentFragment(document.body()));
    KVFields::removeFields(&copy);
    // The inverse factor 1/15 turns twips back into pixels.
    KVLengthScale::scale(copy, 1.0 / kTwipsPerPixel);
    return copy.toHtml().toUtf8();
}

QString documentText(const KVDocument &document)
{
    QStringList sections;
    for (int i = 0; i < document.sectionCount(); ++i) {
        QTextCursor all(document.section(i).body());
        all.select(QTextCursor::Document);
        sections.append(KVFields::plainText(all));
    }
    // Sections are joined by CR LF, the same mark plainText puts between paragraphs.
    return sections.join(QLatin1String("\r\n"));
}

} // namespace

namespace KVDocumentIO {

KVDocumentFormat detect(const QByteArray &data)
{
    // The BOM is stripped here as well, so detect takes raw file data as well as data read has
    // already stripped.
    const QByteArray content = withoutBom(data);
    if (KVRtfFormat::recognises(content))
        return KVDocumentFormat::Rtf;
    if (KVNativeFormat::recognises(content))
        return KVDocumentFormat::Native;
    if (looksLikeHtml(content))
        return KVDocumentFormat::Html;
    return KVDocumentFormat::PlainText;
}

KVDocumentFormat formatForFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("rtf"))
        return KVDocumentFormat::Rtf;
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return KVDocumentFormat::Html;
    if (suffix == QLatin1String("txt"))
        return KVDocumentFormat::PlainText;
    // Any other or missing suffix, .stv and .stt among them, means native.
    return KVDocumentFormat::Native;
}

bool read(const QByteArray &data, KVDocument &document)
{
    const QByteArray content = withoutBom(data);
    switch (detect(content)) {
    case KVDocumentFormat::Native:
        return KVNativeFormat::read(content, document);
    case KVDocumentFormat::Rtf:
        return KVRtfFormat::read(content, document);
    case KVDocumentFormat::Html:
        // HTML and plain text start from a cleared document; the native and RTF readers are handed
        // the document as it is.
        document.clear();
        readHtml(content, document);
        return true;
    case KVDocumentFormat::PlainText: {
        document.clear();
        const QString text = decodePlain(content);
        // The document was cleared before this check, so data that fail it leave an empty document
        // and false.
        if (!isText(text))
            return false; // bytes, not a text: nothing of them is shown
        readPlain(text, document);
        return true;
    }
    }
    return false;
}

QByteArray write(const KVDocument &document, KVDocumentFormat format)
{
    switch (format) {
    case KVDocumentFormat::Native:
        return KVNativeFormat::write(document);
    case KVDocumentFormat::Rtf:
        return KVRtfFormat::write(document);
    case KVDocumentFormat::Html:
        return writeHtml(document);
    case KVDocumentFormat::PlainText:
        return EncodeText(documentText(document));
    }
    return QByteArray();
}

bool loadFile(const QString &fileName, KVDocument &document)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        document.clear();
        return false;
    }
    const bool ok = read(file.readAll(), document);
    // The name is set even when reading failed; when the file cannot be opened the document is
    // cleared and keeps its previous name.
    document.setFileName(fileName);
    return ok;
}

bool saveFile(const KVDocument &document, const QString &fileName, KVDocumentFormat format, QString *error)
{
    const QByteArray data = write(document, format);
    // Only for native is empty data an error; for other formats empty data are written as an empty
    // file.
    if (data.isEmpty() && format == KVDocumentFormat::Native) {
        if (error)
            *error = QStringLiteral("Das Dokument enthält Steuerzeichen, die nicht gespeichert werden können.");
        return false;
    }
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and touches the target only on commit, so an open or
    // write failure leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) < 0 || !CommitDurably(file)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::unique_ptr<KVDocument> fromText(const QString &text, bool *readable)
{
    auto document = std::make_unique<KVDocument>();
    // RTF keeps to the Windows code page; everything else is stored as UTF-8.
    const bool rtf = text.trimmed().startsWith(QLatin1String("{\\rtf"));
    const QByteArray data = rtf ? EncodeText(text) : text.toUtf8();
    const bool read = KVDocumentIO::read(data, *document);
    if (readable)
        *readable = read;
    return document;
}

QString toText(const KVDocument &document)
{
    // Stored texts are always written in the native format and read as UTF-8.
    return QString::fromUtf8(KVNativeFormat::write(document));
}

QString plainText(const QString &text)
{
    // Goes through a whole document, so RTF and native texts lose formatting and fields the same
    // way as saving as plain text does.
    return documentText(*fromText(text));
}

} // namespace KVDocumentIO
