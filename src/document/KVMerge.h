#pragma once
// The merge: every data field of body, headers and footers gets the text the
// resolver answers for it. A failure for one field leaves that field as it is.

#include "document/KVDataFieldResolver.h"

#include <QList>
#include <QTextDocumentFragment>

#include <memory>

class KVDocument;

// Fills the fields of the document itself; the resolver sees each field's current text.
void MergeDataFields(KVDocument &document, KVDataFieldResolver &resolver);

// The data fields of a template in document order, each with its template
// text: what a resolver is asked for one record. A plain value, so the
// answers can be gathered on one thread and filled in on another.
class KVMergeRequests
{
public:
    explicit KVMergeRequests(const KVDocument &templateDocument);

    // The resolver's answers for its current record, one per field.
    QList<KVFieldAnswer> resolve(KVDataFieldResolver &resolver) const;

private:
    struct Request
    {
        QString name;
        QString templateText;
    };

    QList<Request> m_requests;
};

// Fills one template for many records. The template is parsed once; for every
// record each field starts from the template's text, so no text of an earlier
// record remains in a field the resolver leaves alone, and only fields whose
// text changes are touched (the rest keeps its layout).
class KVSerialMerge
{
public:
    explicit KVSerialMerge(const KVDocument &templateDocument);
    ~KVSerialMerge();
    KVSerialMerge(const KVSerialMerge &) = delete;
    KVSerialMerge &operator=(const KVSerialMerge &) = delete;

    // The document filled for the resolver's current record, valid until the next merge.
    KVDocument &merge(KVDataFieldResolver &resolver);
    // The document filled with answers that KVMergeRequests of this template gathered.
    KVDocument &merge(const QList<KVFieldAnswer> &answers);

private:
    struct FieldState
    {
        QTextDocumentFragment templateContent;
        bool showsTemplate = true;
        KVFieldAnswer shown;
    };

    void start();

    std::unique_ptr<KVDocument> m_template;
    KVMergeRequests m_requests;
    std::unique_ptr<KVDocument> m_document;
    QList<FieldState> m_fields;
};
