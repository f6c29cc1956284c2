/*
 * Gives a merge one answer per field without exceptions, and turns rich answers whose text reads
 * as plain text into plain answers.
 */
#include "document/KVDataFieldResolver.h"

#include "document/KVDocumentIO.h"

KVFieldAnswer KVDataFieldResolver::answerFor(const QString &fullName, const QString &currentText) noexcept
{
    try {
        KVFieldAnswer answer = resolveDataField(KVDataFieldName::parse(fullName), currentText);
        // Detection runs on the UTF-8 bytes: a rich answer with neither RTF nor native markup, say
        // "Max", becomes Plain.
        if (answer.kind == KVFieldAnswer::Kind::Rich
            && KVDocumentIO::detect(answer.text.toUtf8()) == KVDocumentFormat::PlainText)
            answer.kind = KVFieldAnswer::Kind::Plain;
        return answer;
    } catch (...) {
        // Any failure for one field leaves that field as it is.
        return KVFieldAnswer::unknown();
    }
}
