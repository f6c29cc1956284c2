#pragma once
// The program's side of the merge: for every data field of a document it is
// asked for the field's text. The document layer only stores the answer.

#include "document/KVDataFieldName.h"

#include <QString>

struct KVFieldRange;

struct KVFieldAnswer
{
    enum class Kind { Unknown, Plain, Rich };

    Kind kind = Kind::Unknown;
    // Plain: CR LF starts a paragraph, LF a line break. Rich: a text in the
    // native format or RTF, inserted with its formatting.
    QString text;

    static KVFieldAnswer unknown() { return {}; }
    static KVFieldAnswer plain(const QString &text) { return {Kind::Plain, text}; }
    static KVFieldAnswer rich(const QString &text) { return {Kind::Rich, text}; }

    bool operator==(const KVFieldAnswer &) const = default;
};

class KVDataFieldResolver
{
public:
    virtual ~KVDataFieldResolver() = default;

    // The text of one field, or unknown to leave the field as it is. It may
    // throw; the field then keeps its text and the merge goes on.
    virtual KVFieldAnswer resolveDataField(const KVDataFieldName &field, const QString &currentText) = 0;

    // resolveDataField without exceptions; a rich answer that is plain text
    // after all comes back as plain text, so it takes the field's formatting.
    KVFieldAnswer answerFor(const QString &fullName, const QString &currentText) noexcept;
};
