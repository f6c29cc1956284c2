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
        QTextCursor at(field.text);
        at.setPosition(field.begin);
        const QTextTable *table = at.currentTable();
        const int block = table ? -1 : at.blockNumber();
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
    EditGroups groups;
    for (qsizetype i = fields.size() - 1; i >= 0; --i) {
        groups.enter(fields[i]);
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
