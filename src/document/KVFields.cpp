/*
 * Fields live in the text as object replacement characters whose character formats carry the
 * field's kind, name or alternatives: a begin and an end marker around the field's content, or one
 * character for a text field or check box. The builders here derive marker formats from the
 * surrounding format, and plainFormat strips every such property so ordinary text never inherits
 * one. collect pairs begin and end markers into ranges in document order; removeFields deletes
 * markers and text fields; plainText turns a selection into CR LF text without object characters.
 * splitChoiceList parses items separated by commas or blanks, optionally quoted.
 */
#include "document/KVFields.h"

#include "document/KVDocument.h"
#include "document/KVTextFieldValue.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Every marker and text field is this one character; only its format tells them apart.
const QString kObject(QChar::ObjectReplacementCharacter);

// The properties that make a character a field, picture or object; plainFormat clears exactly
// these, image ones included, so a format taken beside a picture gives plain text.
const int kFieldProperties[] = {
    QTextFormat::ObjectType,
    QTextFormat::ImageName,
    QTextFormat::ImageWidth,
    QTextFormat::ImageHeight,
    KVTextProperty::FieldKind,
    KVTextProperty::FieldName,
    KVTextProperty::ChoiceAlternatives,
    KVTextProperty::TextFieldName,
    KVTextProperty::CheckBoxSource,
    KVTextProperty::CheckBoxState,
};

QTextCharFormat objectFormat(const QTextCharFormat &base, int type)
{
    QTextCharFormat format = KVFields::plainFormat(base);
    // The base is stripped first, so a marker never keeps a neighbouring field's or picture's
    // properties.
    format.setObjectType(type);
    return format;
}

void insertRange(QTextCursor &cursor, KVFieldKind kind, const QString &nameOrAlternatives, const QString &content)
{
    // The format is read before inserting, so markers and content share the formatting found at
    // the cursor.
    const QTextCharFormat base = KVFields::plainFormat(cursor.charFormat());
    cursor.beginEditBlock();
    cursor.insertText(kObject, KVFields::beginMarkerFormat(base, kind, nameOrAlternatives));
    // After this the content spans from begin + 1 to end, between the two markers.
    cursor.insertText(content, base);
    cursor.insertText(kObject, KVFields::endMarkerFormat(base, kind));
    cursor.endEditBlock();
}

} // namespace

QString KVFieldRange::content() const
{
    QTextCursor selection(text);
    // From just after the begin marker to the end marker: begin 4 and end 9 select positions 5 to
    // 8.
    selection.setPosition(begin + 1);
    selection.setPosition(end, QTextCursor::KeepAnchor);
    return KVFields::plainText(selection);
}

namespace KVFields {

QTextCharFormat beginMarkerFormat(const QTextCharFormat &base, KVFieldKind kind, const QString &nameOrAlternatives)
{
    QTextCharFormat format = objectFormat(base, KVTextObjectType::FieldBegin);
    format.setProperty(KVTextProperty::FieldKind, int(kind));
    // Choice fields keep alternatives where other kinds keep a name; collect reads both, so the
    // unused one comes back empty.
    format.setProperty(kind == KVFieldKind::Choice ? KVTextProperty::ChoiceAlternatives : KVTextProperty::FieldName,
                       nameOrAlternatives);
    return format;
}

QTextCharFormat endMarkerFormat(const QTextCharFormat &base, KVFieldKind kind)
{
    QTextCharFormat format = objectFormat(base, KVTextObjectType::FieldEnd);
    format.setProperty(KVTextProperty::FieldKind, int(kind));
    return format;
}

QTextCharFormat textFieldFormat(const QTextCharFormat &base, const QString &name)
{
    QTextCharFormat format = objectFormat(base, KVTextObjectType::TextField);
    format.setProperty(KVTextProperty::TextFieldName, name);
    return format;
}

QTextCharFormat checkBoxFormat(const QTextCharFormat &base, const QString &source, const QString &state)
{
    // A check box is a text field under the check box field name plus source and state;
    // toggleCheckBox recognises it by that name.
    QTextCharFormat format = textFieldFormat(base, KVCheckBox::fieldName());
    format.setProperty(KVTextProperty::CheckBoxSource, source);
    format.setProperty(KVTextProperty::CheckBoxState, state);
    return format;
}

QTextCharFormat plainFormat(const QTextCharFormat &format)
{
    QTextCharFormat plain = format;
    for (int property : kFieldProperties)
        plain.clearProperty(property);
    return plain;
}

void insertDataField(QTextCursor &cursor, const QString &name, const QString &content)
{
    insertRange(cursor, KVFieldKind::Data, name, content);
}

void insertFormField(QTextCursor &cursor, const QString &name, const QString &content)
{
    insertRange(cursor, KVFieldKind::Form, name, content);
}

void insertChoiceText(QTextCursor &cursor, const QString &defaultText, const QString &alternatives)
{
    // For a choice text the alternatives go into the begin marker and the default text becomes the
    // content.
    insertRange(cursor, KVFieldKind::Choice, alternatives, defaultText);
}

void insertTextField(QTextCursor &cursor, const QString &name)
{
    cursor.insertText(kObject, textFieldFormat(plainFormat(cursor.charFormat()), name));
}

void insertCheckBox(QTextCursor &cursor, const QString &state)
{
    cursor.insertText(kObject, checkBoxFormat(plainFormat(cursor.charFormat()), KVCheckBox::defaultSource(), state));
}

QList<KVFieldRange> collect(QTextDocument *text)
{
    QList<KVFieldRange> ranges;
    // One open range at a time: a second begin before an end replaces the open one, so ranges
    // never nest.
    KVFieldRange open;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const int type = format.objectType();
            if (type != KVTextObjectType::FieldBegin && type != KVTextObjectType::FieldEnd)
                continue;
            // Equal neighbouring markers share one fragment.
            for (int i = 0; i < fragment.length(); ++i) {
                const int position = fragment.position() + i;
                if (type == KVTextObjectType::FieldBegin) {
                    open.kind = KVFieldKind(format.intProperty(KVTextProperty::FieldKind));
                    open.name = format.stringProperty(KVTextProperty::FieldName);
                    open.alternatives = format.stringProperty(KVTextProperty::ChoiceAlternatives);
                    open.text = text;
                    open.begin = position;
                } else if (open.begin >= 0) {
                    open.end = position;
                    ranges.append(open);
                    open = KVFieldRange();
                }
            }
        }
    }
    return ranges;
}

QList<KVFieldRange> collect(const KVDocument &document)
{
    QList<KVFieldRange> ranges;
    // Ranges of all texts in document order, each keeping its own text pointer.
    for (KVTextDocument *text : document.texts())
        ranges += collect(text);
    return ranges;
}

bool toggleCheckBox(QTextDocument *text, int position)
{
    QTextCursor cursor(text);
    cursor.setPosition(position);
    // With a one-character selection charFormat reports the character at position, and
    // setCharFormat changes just that one.
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    QTextCharFormat format = cursor.charFormat();
    // Any other character, other text fields included, leaves the text unchanged and gives false.
    if (format.objectType() != KVTextObjectType::TextField
        || format.stringProperty(KVTextProperty::TextFieldName) != KVCheckBox::fieldName())
        return false;
    format.setProperty(KVTextProperty::CheckBoxState,
                       KVCheckBox::toggled(format.stringProperty(KVTextProperty::CheckBoxState)));
    cursor.setCharFormat(format);
    return true;
}

void removeFields(QTextDocument *text)
{
    QTextCursor cursor(text);
    // Walks blocks and characters backwards, so each removal shifts only positions already passed.
    for (QTextBlock block = text->lastBlock(); block.isValid(); block = block.previous()) {
        const int start = block.position();
        const QString characters = block.text();
        for (int i = int(characters.size()) - 1; i >= 0; --i) {
            if (characters.at(i) != QChar::ObjectReplacementCharacter)
                continue;
            cursor.setPosition(start + i);
            cursor.setPosition(start + i + 1, QTextCursor::KeepAnchor);
            const int type = cursor.charFormat().objectType();
            // Markers and text fields, check boxes among them, are removed; pictures stay, and
            // text between markers stays as ordinary text.
            if (type == KVTextObjectType::FieldBegin || type == KVTextObjectType::FieldEnd
                || type == KVTextObjectType::TextField)
                cursor.removeSelectedText();
        }
    }
}

QString plainText(const QTextCursor &selection)
{
    // selectedText has U+2029 between paragraphs and U+2028 for line breaks; they become CR LF and
    // LF, the convention setPlain reads back.
    QString text = selection.selectedText();
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QStringList splitChoiceList(const QString &list)
{
    QStringList items;
    // Blank means any character up to the space, control characters included.
    const auto isBlank = [](QChar ch) { return ch.unicode() <= ' '; };
    qsizetype i = 0;
    const qsizetype n = list.size();
    while (i < n && isBlank(list[i]))
        ++i;
    while (i < n) {
        QString item;
        // Quoted item: a doubled quote stands for one quote, a single one ends the item, an
        // unclosed quote takes the rest; "x""y" in quotes gives x"y.
        if (list[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (list[i] == QLatin1Char('"')) {
                    if (i + 1 < n && list[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += list[i++];
            }
        } else {
            // An unquoted item ends at a comma or a blank, so "a b" gives two items.
            while (i < n && list[i] != QLatin1Char(',') && !isBlank(list[i]))
                item += list[i++];
        }
        items.append(item);
        while (i < n && isBlank(list[i]))
            ++i;
        // A trailing comma adds an empty last item: "a," gives a and an empty item; "a,,b" gives
        // a, empty, b; blank or empty input gives no items.
        if (i < n && list[i] == QLatin1Char(',')) {
            ++i;
            while (i < n && isBlank(list[i]))
                ++i;
            if (i == n)
                items.append(QString());
        }
    }
    return items;
}

} // namespace KVFields
