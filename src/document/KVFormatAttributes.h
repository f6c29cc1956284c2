#pragma once
// Character, paragraph and table-cell formatting as XML attributes of the
// native format. Only properties a format actually carries are written, so a
// format read back carries the same properties.

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextTableCellFormat>

class QXmlStreamAttributes;
class QXmlStreamWriter;

namespace KVFormatAttributes {

void writeChar(QXmlStreamWriter &xml, const QTextCharFormat &format);
QTextCharFormat readChar(const QXmlStreamAttributes &attributes);

void writeBlock(QXmlStreamWriter &xml, const QTextBlockFormat &format);
QTextBlockFormat readBlock(const QXmlStreamAttributes &attributes);

// Cell padding, borders and shading (twips in the file, Qt's pixels in the
// format); vertical alignment is a character attribute.
void writeCell(QXmlStreamWriter &xml, const QTextTableCellFormat &format);
void readCell(const QXmlStreamAttributes &attributes, QTextTableCellFormat &format);

// Lengths in twips: whole numbers unless a fraction matters.
QString number(qreal value);
// A length attribute limited to what a page can hold; false when absent or unreadable.
bool readLength(const QXmlStreamAttributes &attributes, const QString &name, qreal &value);

} // namespace KVFormatAttributes
