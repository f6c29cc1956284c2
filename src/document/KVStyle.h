#pragma once
// A named paragraph or character style. Text that uses it carries the style's
// name (KVTextProperty::ParagraphStyle / CharacterStyle) beside the formats it
// was given, so the name survives saving and the look does not depend on it.

#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

enum class KVStyleKind { Paragraph, Character };

struct KVStyle
{
    QString name;
    KVStyleKind kind = KVStyleKind::Paragraph;
    QTextBlockFormat blockFormat; // paragraph styles only
    QTextCharFormat charFormat;
};
