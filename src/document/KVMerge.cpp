/*
 * Fills the data fields of a document with the answers a KVDataFieldResolver gives for them.
 * MergeDataFields collects the data fields, walks them from the back and writes each answer, all
 * inside one edit block per text. KVMergeRequests keeps each data field's name and template text
 * in document order, and resolve asks the resolver once per field. KVSerialMerge keeps a clone of
 * the template, works on a second clone, and remembers per field the template content, whether it
 * is showing, and the last answer written. Answers are matched to fields by index, so they must
 * come from requests built from the same template.
 */
#include "document/KVMerge.h"

#include "document/KVDocument.h"
#include "document/KVFieldContent.h"
#include "document/KVFields.h"

#include <QTextCursor>

namespace {

// Every change of a text is one edit: Qt lays out what changed once, when
// the merge ends, instead of after each field (and each cursor placed while
// editing finds no layout to bring up to date).
class EditBlocks
{
public:
    // Opens one edit block on a fresh cursor for every text of the document; the cursors live
    // until the destructor closes them.
    explicit EditBlocks(const KVDocument &document)
    {
        for (KVTextDocument *text : document.texts()) {
            m_edits.append(QTextCursor(text));
            m_edits.last().beginEditBlock();
        }
    }
    ~EditBlocks()
    {
        for (QTextCursor &edit : m_edits)
            edit.endEditBlock();
    }
    EditBlocks(const EditBlocks &) = delete;
    EditBlocks &operator=(const EditBlocks &) = delete;

private:
    QList<QTextCursor> m_edits;
};

QList<KVFieldRange> dataFields(const KVDocument &document)
{
    QList<KVFieldRange> fields = KVFields::collect(document);
    // Only data fields are merged; form and choice fields in the same texts stay as they are.
    fields.removeIf([](const KVFieldRange &field) { return field.kind != KVFieldKind::Data; });
    return fields;
}

} // namespace

void MergeDataFields(KVDocument &document, KVDataFieldResolver &resolver)
{
    const QList<KVFieldRange> fields = dataFields(document);
    const EditBlocks edits(document);
    // From the back, so that the positions of the fields still to come stay valid.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        KVFieldContent::setAnswer(*it, resolver.answerFor(it->name, it->content()));
    }
}

KVMergeRequests::KVMergeRequests(const KVDocument &templateDocument)
{
    for (const KVFieldRange &field : dataFields(templateDocument))
        m_requests.append({field.name, field.content()});
}

QList<KVFieldAnswer> KVMergeRequests::resolve(KVDataFieldResolver &resolver) const
{
    QList<KVFieldAnswer> answers;
    answers.reserve(m_requests.size());
    for (const Request &request : m_requests)
        answers.append(resolver.answerFor(request.name, request.templateText));
    return answers;
}

KVSerialMerge::KVSerialMerge(const KVDocument &templateDocument)
    : m_template(templateDocument.clone())
    , m_requests(*m_template)
{
    // Builds the working copy and its field states at once, so merge can be called right after
    // construction.
    start();
}

KVSerialMerge::~KVSerialMerge() = default;

void KVSerialMerge::start()
{
    m_document = m_template->clone();
    m_fields.clear();
    for (const KVFieldRange &field : dataFields(*m_document)) {
        QTextCursor content(field.text);
        // The selection starts one past field.begin, past the begin marker, and stops at
        // field.end, so the stored fragment is only the field's content.
        content.setPosition(field.begin + 1);
        content.setPosition(field.end, QTextCursor::KeepAnchor);
        m_fields.append(FieldState{content.selection(), true, KVFieldAnswer()});
    }
}

KVDocument &KVSerialMerge::merge(KVDataFieldResolver &resolver)
{
    return merge(m_requests.resolve(resolver));
}

KVDocument &KVSerialMerge::merge(const QList<KVFieldAnswer> &answers)
{
    QList<KVFieldRange> fields = dataFields(*m_document);
    // A count mismatch means the working copy's fields no longer line up with m_fields; start
    // rebuilds both from the template.
    if (fields.size() != m_fields.size()) {
        start(); // cannot happen with answers stripped of fields, but never mix records up
        fields = dataFields(*m_document);
    }
    const EditBlocks edits(*m_document);
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        FieldState &state = m_fields[i];
        // value() gives a default-constructed answer for an index past the end, so a short answer
        // list still covers every field.
        const KVFieldAnswer answer = answers.value(i);
        if (answer.kind == KVFieldAnswer::Kind::Unknown) {
            // A field already showing its template text is left untouched, which keeps its layout.
            if (!state.showsTemplate)
                KVFieldContent::setFragment(fields[i], state.templateContent);
            state.showsTemplate = true;
            state.shown = KVFieldAnswer();
            continue;
        }
        // The same answer as last time is not written again, so fields that do not change between
        // records keep their layout.
        if (!state.showsTemplate && state.shown == answer)
            continue;
        KVFieldContent::setAnswer(fields[i], answer);
        state.showsTemplate = false;
        state.shown = answer;
    }
    return *m_document;
}
