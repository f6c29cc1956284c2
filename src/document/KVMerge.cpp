#include "document/KVMerge.h"

#include "document/KVDocument.h"
#include "document/KVFieldContent.h"
#include "document/KVFields.h"

#include <QTextCursor>

namespace {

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
    // From the back, so that the positions of the fields still to come stay valid.
    for (auto it = fields.crbegin(); it != fields.crend(); ++it)
        KVFieldContent::setAnswer(*it, resolver.answerFor(it->name, it->content()));
}

KVSerialMerge::KVSerialMerge(const KVDocument &templateDocument)
    : m_template(templateDocument.clone())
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
        m_fields.append(FieldState{field.content(), content.selection(), true, KVFieldAnswer()});
    }
}

KVDocument &KVSerialMerge::merge(KVDataFieldResolver &resolver)
{
    QList<KVFieldRange> fields = dataFields(*m_document);
    if (fields.size() != m_fields.size()) {
        start(); // cannot happen with answers stripped of fields, but never mix records up
        fields = dataFields(*m_document);
    }
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        FieldState &state = m_fields[i];
        const KVFieldAnswer answer = resolver.answerFor(fields[i].name, state.templateText);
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
