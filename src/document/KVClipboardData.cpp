#include "document/KVClipboardData.h"

#include "document/KVDocument.h"
#include "document/KVFields.h"
#include "document/KVNativeFormat.h"
#include "document/KVRtfFormat.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextImageFormat>

namespace {

const QStringList kRtfTypes{QStringLiteral("text/rtf"), QStringLiteral("application/rtf")};

KVDocument *ownerOf(const QTextCursor &cursor)
{
    auto *text = qobject_cast<KVTextDocument *>(cursor.document());
    return text ? &text->owner() : nullptr;
}

QStringList pictureNames(const QTextDocument &text)
{
    QStringList names;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                names.append(format.toImageFormat().name());
        }
    }
    return names;
}

// A paragraph copied from its start brings its own format (alignment, page
// break before it); one copied from its middle takes the format where it lands.
bool startsParagraph(const QTextCursor &selection)
{
    const int start = selection.selectionStart();
    return selection.document()->findBlock(start).position() == start;
}

QTextBlockFormat ownFormat(QTextBlockFormat format)
{
    format.clearProperty(QTextFormat::ObjectIndex);
    return format;
}

bool readInto(const QMimeData *data, KVDocument &document)
{
    if (data->hasFormat(KVClipboardData::nativeType())
        && KVNativeFormat::read(data->data(KVClipboardData::nativeType()), document))
        return true;
    for (const QString &type : kRtfTypes) {
        if (data->hasFormat(type) && KVRtfFormat::read(data->data(type), document))
            return true;
    }
    return false;
}

// Text in its document's standard font keeps that font where the standard differs.
void keepStandardFont(KVDocument &inserted, const QFont &standard)
{
    const QFont own = inserted.defaultFont();
    if (own.family() == standard.family() && own.pointSizeF() == standard.pointSizeF())
        return;
    QList<std::pair<int, int>> unset;
    for (QTextBlock block = inserted.body()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.hasProperty(QTextFormat::FontFamilies) || !format.hasProperty(QTextFormat::FontPointSize))
                unset.append({it.fragment().position(), it.fragment().position() + it.fragment().length()});
        }
    }
    for (const auto &[from, to] : std::as_const(unset)) {
        QTextCursor range(inserted.body());
        range.setPosition(from);
        range.setPosition(to, QTextCursor::KeepAnchor);
        QTextCharFormat format = range.charFormat();
        QTextCharFormat look;
        if (!format.hasProperty(QTextFormat::FontFamilies))
            look.setFontFamilies(QStringList{own.family()});
        if (!format.hasProperty(QTextFormat::FontPointSize))
            look.setFontPointSize(own.pointSizeF());
        range.mergeCharFormat(look);
    }
}

void insertDocument(QTextCursor &cursor, KVDocument &inserted)
{
    if (KVDocument *owner = ownerOf(cursor)) {
        for (const QString &name : inserted.pictures().names())
            owner->pictures().copyFrom(inserted.pictures(), name);
        keepStandardFont(inserted, owner->defaultFont());
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int start = cursor.position();
    const bool atParagraphStart = cursor.atBlockStart();
    cursor.insertFragment(QTextDocumentFragment(inserted.body()));
    const QTextBlockFormat first = ownFormat(inserted.body()->firstBlock().blockFormat());
    if (atParagraphStart && !first.properties().isEmpty()) {
        QTextCursor paragraph(cursor.document());
        paragraph.setPosition(start);
        paragraph.setBlockFormat(first);
    }
    cursor.endEditBlock();
}

// Text from other programs: paragraphs by line ends, page feeds as paragraph
// ends, other control characters left out; formatted like the text around it.
void insertPlainText(QTextCursor &cursor, QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (c == u'\n' || c == u'\r' || c == u'\f' || c == QChar::ParagraphSeparator)
            clean.append(QChar::ParagraphSeparator);
        else if (c == u'\t' || c == QChar::LineSeparator || (c.unicode() >= 0x20 && c != QChar::ObjectReplacementCharacter))
            clean.append(c);
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(clean, KVFields::plainFormat(cursor.charFormat()));
    cursor.endEditBlock();
}

} // namespace

namespace KVClipboardData {

QString nativeType()
{
    return QStringLiteral("application/x-laufbahnempfehlung-dokument");
}

QMimeData *fromSelection(const QTextCursor &selection)
{
    KVDocument clip;
    if (const KVDocument *owner = ownerOf(selection)) {
        clip.setDefaultFont(owner->defaultFont());
        clip.setDefaultTabStop(owner->defaultTabStop());
    }
    QTextCursor(clip.body()).insertFragment(selection.selection());
    if (startsParagraph(selection)) {
        QTextCursor first(clip.body());
        first.setBlockFormat(ownFormat(selection.document()->findBlock(selection.selectionStart()).blockFormat()));
    }
    if (const KVDocument *owner = ownerOf(selection)) {
        for (const QString &name : pictureNames(*clip.body()))
            clip.pictures().copyFrom(owner->pictures(), name);
    }
    auto *data = new QMimeData;
    data->setData(nativeType(), KVNativeFormat::write(clip));
    const QByteArray rtf = KVRtfFormat::write(clip);
    for (const QString &type : kRtfTypes)
        data->setData(type, rtf);
    data->setText(KVFields::plainText(selection));
    return data;
}

bool canInsert(const QMimeData *data)
{
    if (!data)
        return false;
    for (const QString &type : kRtfTypes) {
        if (data->hasFormat(type))
            return true;
    }
    return data->hasFormat(nativeType()) || data->hasText();
}

bool insert(QTextCursor &cursor, const QMimeData *data)
{
    if (!canInsert(data))
        return false;
    KVDocument inserted;
    if (readInto(data, inserted))
        insertDocument(cursor, inserted);
    else if (data->hasText())
        insertPlainText(cursor, data->text());
    else
        return false;
    return true;
}

} // namespace KVClipboardData
