#pragma once
// The program's answers to the data fields of forms and letters: the pupil
// and recommendation fields of the current student record, the school's
// master data, the report-card and letter headers, and today's date.
//
//   TKVFormFieldResolver resolver(dmData().CurrentRecordReader());
//   MergeDataFields(document, resolver);
//
// The school, its settings, the pupil, report-card and letter headers and
// the text modules are those of the run.

#include "document/KVDataFieldResolver.h"
#include "forms/KVRecordText.h"
#include "forms/TFormularDaten.h"

class KVDocument;

class TKVFormFieldResolver : public KVDataFieldResolver
{
public:
    explicit TKVFormFieldResolver(TKVFieldReader record);

    // A text in RTF or the native format comes in with its formatting; a
    // field whose text would not change, or that no group knows, is left alone.
    KVFieldAnswer resolveDataField(const KVDataFieldName &field, const QString &currentText) override;

private:
    QString fieldText(const KVDataFieldName &field, const QString &currentText) const;

    TKVRecordText m_record;
};

// The fields of the group "zeugnis" of a stored report-card document: their
// names and texts (without surrounding blanks) in document order.
TFormularDaten HarvestReportFields(const KVDocument &document);
