/*
 * Answers the data fields of a merged document for one student record. resolveDataField picks a
 * text by the field's group (schueler, laufbahnempfehlung, schule, zeugnis, brief) or by the name
 * "Datum", and then chooses a rich or plain answer from the text's detected format. An unchanged
 * text gives an unknown answer, so the field keeps what it holds. HarvestReportFields goes the
 * other way and reads the "zeugnis" fields back out of a document.
 */
#include "forms/Formulardaten.h"

#include "document/KVDocumentIO.h"
#include "document/KVFields.h"
#include "forms/KVPupilFields.h"
#include "forms/KVRecommendationFields.h"
#include "model/KVAktuell.h"
#include "model/kvBrief.h"
#include "model/kvSchueler.h"
#include "model/kvSchule.h"
#include "model/kvZeugnis.h"
#include "textmodules/KVTextbau.h"

namespace {

// Detects the format from the text's UTF-8 bytes: RTF and the native format become rich answers,
// while HTML and plain text are passed on as plain text.
KVFieldAnswer answerOf(const QString &text)
{
    switch (KVDocumentIO::detect(text.toUtf8())) {
    case KVDocumentFormat::Rtf:
    case KVDocumentFormat::Native:
        return KVFieldAnswer::rich(text);
    case KVDocumentFormat::Html:
    case KVDocumentFormat::PlainText:
        break;
    }
    return KVFieldAnswer::plain(text);
}

} // namespace

TKVFormFieldResolver::TKVFormFieldResolver(TKVFieldReader record)
    : m_record(std::move(record))
{
}

KVFieldAnswer TKVFormFieldResolver::resolveDataField(const KVDataFieldName &field, const QString &currentText)
{
    // The picker's placeholder before a name was chosen.
    if (field.fullName == QLatin1String("FELD"))
        return KVFieldAnswer::unknown();
    const QString text = fieldText(field, currentText);
    // For example, a pupil field that TKVPupilFields does not know gets currentText back through
    // value_or, so the comparison gives unknown and the field is left alone.
    return text == currentText ? KVFieldAnswer::unknown() : answerOf(text);
}

QString TKVFormFieldResolver::fieldText(const KVDataFieldName &field, const QString &currentText) const
{
    // The groups are tried in this order, and the first matching group decides even when it
    // returns currentText.
    if (field.group == QLatin1String("schueler"))
        return TKVPupilFields(m_record).Text(field.name).value_or(currentText);
    if (field.group == QLatin1String("laufbahnempfehlung"))
        return TKVRecommendationFields(m_record, KVAktuell(), KVSchule()).Text(field.name).value_or(currentText);
    if (field.group == QLatin1String("schule"))
        return KVSchule().SchoolFieldText(field.name, currentText, QStringLiteral("\n"));
    if (field.group == QLatin1String("zeugnis"))
        return KVZeugnis().ReportFieldText(field.name, currentText, KVSchueler(),
                                           [](const QString &code) { return KVTextbausteine().ExpandCodes(code); });
    if (field.group == QLatin1String("brief"))
        return KVBrief().LetterFieldText(field.name, currentText);
    // Checked only after every group above has failed, so "Datum" is answered for a field of any
    // other group or of no group.
    if (field.name == QLatin1String("Datum"))
        return FormatDateText(Today(), QStringLiteral("dd.mm.yyyy"));
    return currentText;
}

// For example, "Klasse@zeugnis" is added under "Klasse" with its trimmed content, while
// "Klasse@Zeugnis" and fields that are not data fields are skipped. The group is the part between
// the first and second '@'.
TFormularDaten HarvestReportFields(const KVDocument &document)
{
    TFormularDaten values;
    for (const KVFieldRange &field : KVFields::collect(document)) {
        // The group as written: only "zeugnis" in lower case counts here.
        if (field.kind == KVFieldKind::Data && field.name.section(QLatin1Char('@'), 1, 1) == QLatin1String("zeugnis"))
            values.Add(field.name.section(QLatin1Char('@'), 0, 0), field.content().trimmed());
    }
    return values;
}
