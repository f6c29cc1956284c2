#pragma once
// Fields in the text. Data fields, form fields and choice texts are ranges
// between a begin and an end marker (inline objects); the begin marker carries
// the kind and the name (for choice texts the alternatives), the end marker
// the kind. Text fields and
// check boxes are single inline objects whose text is computed when painted.

#include "document/KVTextProperty.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

class KVDocument;
class QTextCursor;
class QTextDocument;

struct KVFieldRange
{
    KVFieldKind kind = KVFieldKind::Data;
    QString name;         // data and form fields
    QString alternatives; // choice texts: the comma list
    QTextDocument *text = nullptr;
    int begin = -1; // position of the begin marker
    int end = -1;   // position of the end marker

    // The text between the markers: paragraphs separated by CR LF, line breaks as LF.
    QString content() const;
};

namespace KVFields {

// Marker and object formats on top of the formatting of the surrounding text.
QTextCharFormat beginMarkerFormat(const QTextCharFormat &base, KVFieldKind kind, const QString &nameOrAlternatives);
QTextCharFormat endMarkerFormat(const QTextCharFormat &base, KVFieldKind kind);
QTextCharFormat textFieldFormat(const QTextCharFormat &base, const QString &name);
QTextCharFormat checkBoxFormat(const QTextCharFormat &base, const QString &source, const QString &state);
// The formatting of text with every field and picture property removed: what
// text typed, pasted or styled next to an object takes from it.
QTextCharFormat plainFormat(const QTextCharFormat &format);

void insertDataField(QTextCursor &cursor, const QString &name, const QString &content);
void insertFormField(QTextCursor &cursor, const QString &name, const QString &content = QString());
void insertChoiceText(QTextCursor &cursor, const QString &defaultText, const QString &alternatives);
void insertTextField(QTextCursor &cursor, const QString &name);
void insertCheckBox(QTextCursor &cursor, const QString &state = QStringLiteral("true"));

// The ranges of a text, or of every text of a document, in document order.
// Unpaired markers are ignored.
QList<KVFieldRange> collect(QTextDocument *text);
QList<KVFieldRange> collect(const KVDocument &document);

// Toggles the check box at that position; false when there is none.
bool toggleCheckBox(QTextDocument *text, int position);
// Removes every field marker and text field, keeping the text between markers.
void removeFields(QTextDocument *text);

// Plain text of a selection: CR LF between paragraphs, LF for line breaks,
// inline objects left out.
QString plainText(const QTextCursor &selection);

// The alternatives of a choice text: separated by commas or blanks, an item
// in double quotes may contain both ("" stands for one quote).
QStringList splitChoiceList(const QString &list);

} // namespace KVFields
