#include "document/KVFieldContent.h"

#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVFields.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>

namespace {

QTextCursor selectContent(const KVFieldRange &field)
{
    QTextCursor cursor(field.text);
    cursor.setPosition(field.begin + 1);
    cursor.setPosition(field.end, QTextCursor::KeepAnchor);
    return cursor;
}

// The formatting new text of the field gets: that of its first character, or
// of its begin marker when the field is empty.
QTextCharFormat contentFormat(const KVFieldRange &field)
{
    QTextCursor cursor(field.text);
    cursor.setPosition(field.end > field.begin + 1 ? field.begin + 2 : field.begin + 1);
    return KVFields::plainFormat(cursor.charFormat());
}

// Prepares a rich answer for its field: the field paragraph's attributes (with
// the answer's own alignment) on every top-level paragraph, and the field's
// font and size where the answer's text sets none of its own. Bold, italic and
// the like stay the answer's.
void prepareAnswer(QTextDocument &answer, const QTextCharFormat &fieldChars, const QTextBlockFormat &fieldParagraph)
{
    KVFields::removeFields(&answer);
    QTextCharFormat defaults;
    if (fieldChars.hasProperty(QTextFormat::FontFamilies))
        defaults.setProperty(QTextFormat::FontFamilies, fieldChars.property(QTextFormat::FontFamilies));
    if (fieldChars.hasProperty(QTextFormat::FontPointSize))
        defaults.setFontPointSize(fieldChars.fontPointSize());
    QTextCursor cursor(&answer);
    // One edit: a cursor placed outside one looks its line up every time.
    cursor.beginEditBlock();
    for (QTextBlock block = answer.begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        if (cursor.currentFrame() == answer.rootFrame()) {
            QTextBlockFormat format = fieldParagraph;
            if (block.blockFormat().hasProperty(QTextFormat::BlockAlignment))
                format.setAlignment(block.blockFormat().alignment());
            cursor.setBlockFormat(format);
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = defaults;
            format.merge(fragment.charFormat());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

// A rich answer at the cursor, in the cursor paragraph's attributes and the
// given font. The answer is changed on the way: it is copied only once.
void insertAnswer(QTextCursor &cursor, KVDocument &answer, const QTextCharFormat &chars)
{
    prepareAnswer(*answer.body(), chars, cursor.blockFormat());
    if (auto *text = qobject_cast<KVTextDocument *>(cursor.document())) {
        for (const QString &name : answer.pictures().names())
            text->owner().pictures().copyFrom(answer.pictures(), name);
    }
    cursor.insertFragment(QTextDocumentFragment(answer.body()));
}

} // namespace

namespace KVFieldContent {

void setPlain(const KVFieldRange &field, const QString &text)
{
    const QTextBlock paragraph = field.text->findBlock(field.begin);
    const QTextBlockFormat paragraphFormat = paragraph.blockFormat();
    const QTextCharFormat paragraphChars = paragraph.charFormat();
    const QTextCharFormat format = contentFormat(field);

    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QString(QChar::ParagraphSeparator));
    normalized.replace(QLatin1Char('\r'), QChar::ParagraphSeparator);
    normalized.replace(QLatin1Char('\n'), QChar::LineSeparator);
    normalized.remove(QChar::ObjectReplacementCharacter);

    QTextCursor cursor = selectContent(field);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QStringList paragraphs = normalized.split(QChar::ParagraphSeparator);
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(paragraphFormat, paragraphChars);
        if (!paragraphs[i].isEmpty())
            cursor.insertText(paragraphs[i], format);
    }
    cursor.endEditBlock();
}

void setRich(const KVFieldRange &field, std::unique_ptr<KVDocument> content)
{
    const QTextCharFormat chars = contentFormat(field);
    QTextCursor cursor = selectContent(field);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertAnswer(cursor, *content, chars);
    cursor.endEditBlock();
}

void insertRich(QTextCursor &cursor, std::unique_ptr<KVDocument> content)
{
    insertAnswer(cursor, *content, KVFields::plainFormat(cursor.charFormat()));
}

void setFragment(const KVFieldRange &field, const QTextDocumentFragment &fragment)
{
    QTextCursor cursor = selectContent(field);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertFragment(fragment);
    cursor.endEditBlock();
}

bool setAnswer(const KVFieldRange &field, const KVFieldAnswer &answer)
{
    switch (answer.kind) {
    case KVFieldAnswer::Kind::Plain:
        setPlain(field, answer.text);
        return true;
    case KVFieldAnswer::Kind::Rich:
        setRich(field, KVDocumentIO::fromText(answer.text));
        return true;
    case KVFieldAnswer::Kind::Unknown:
        break;
    }
    return false;
}

} // namespace KVFieldContent
