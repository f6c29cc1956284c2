#include "document/KVMerge.h"

#include "document/KVDocument.h"
#include "document/KVFieldContent.h"
#include "document/KVFields.h"

#include <QTextCursor>
#include <QTextTable>

namespace {

// Changes of the fields of one paragraph or one table are made as one edit,
// so the layout redoes that paragraph or table once instead of once per field.
class EditGroups
{
public:
    ~EditGroups() { close(); }

    void enter(const KVFieldRange &field)
    {
        // Found without a cursor: placing a cursor would lay out its line.
        const QTextTable *table = qobject_cast<QTextTable *>(field.text->frameAt(field.begin));
        const int block = table ? -1 : field.text->findBlock(field.begin).blockNumber();
        if (field.text == m_text && table == m_table && block == m_block)
            return;
        close();
        m_edit = QTextCursor(field.text);
        m_edit.beginEditBlock();
        m_text = field.text;
        m_table = table;
        m_block = block;
    }

private:
    void close()
    {
        if (!m_edit.isNull())
            m_edit.endEditBlock();
        m_edit = QTextCursor();
    }

    QTextCursor m_edit;
    const QTextDocument *m_text = nullptr;
    const QTextTable *m_table = nullptr;
    int m_block = -1;
};

QList<KVFieldRange> dataFields(const KVDocument &document)
{
    QList<KVFieldRange> fields = KVFields::collect(document);
    fields.removeIf([](const KVFieldRange &field) { return field.kind != KVFieldKind::Data; });
    return fields;
}

} // namespace

void MergeDataFields(KVDocument &document, KVDataFieldResolver &resolver)
{
    const QList<KVFieldRange> fields = dataFields(document);
    EditGroups groups;
    // From the back, so that the positions of the fields still to come stay valid.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it) {
        groups.enter(*it);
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
    start();
}

KVSerialMerge::~KVSerialMerge() = default;

void KVSerialMerge::start()
{
    m_document = m_template->clone();
    m_fields.clear();
    for (const KVFieldRange &field : dataFields(*m_document)) {
        QTextCursor content(field.text);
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
    if (fields.size() != m_fields.size()) {
        start(); // cannot happen with answers stripped of fields, but never mix records up
        fields = dataFields(*m_document);
    }
    EditGroups groups;
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        groups.enter(fields[i]);
        FieldState &state = m_fields[i];
        const KVFieldAnswer answer = answers.value(i);
        if (answer.kind == KVFieldAnswer::Kind::Unknown) {
            if (!state.showsTemplate)
                KVFieldContent::setFragment(fields[i], state.templateContent);
            state.showsTemplate = true;
            state.shown = KVFieldAnswer();
            continue;
        }
        if (!state.showsTemplate && state.shown == answer)
            continue;
        KVFieldContent::setAnswer(fields[i], answer);
        state.showsTemplate = false;
        state.shown = answer;
    }
    return *m_document;
}
