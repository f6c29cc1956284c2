/*
 * Lists the document's styles and works on them through the editor it was given. It assigns the
 * chosen style to the selection, creates a style from the formatting at the cursor, and changes an
 * existing style through the character and paragraph dialogs. Each list item shows the name with
 * its kind but keeps the bare name in Qt::UserRole, and every lookup uses that name as its key.
 * The list is refilled after a new style. A change re-formats the text that carries the style
 * through KVDocument::restyle.
 */
#include "document/fWPStilvorlagen.h"

#include "core/KVPrompt.h"
#include "document/KVDocument.h"
#include "document/fWPAbsatz.h"
#include "document/fWPZeichen.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

TfrmWPStilvorlagen::TfrmWPStilvorlagen(KVDocumentEditor &editor, QWidget *parent)
    : QDialog(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("frmWPStilvorlagen"));
    setWindowTitle(QStringLiteral("Stilvorlagen"));
    lbStile = new QListWidget(this);
    lbStile->setObjectName(QStringLiteral("lbStile"));
    auto *btZuweisen = new QPushButton(QStringLiteral("Zuweisen"), this);
    // The default button, so Enter assigns the chosen style.
    btZuweisen->setDefault(true);
    auto *btAbsatz = new QPushButton(QStringLiteral("Neue Absatzvorlage..."), this);
    auto *btZeichen = new QPushButton(QStringLiteral("Neue Zeichenvorlage..."), this);
    auto *btAendern = new QPushButton(QStringLiteral("Ändern..."), this);
    btAendern->setObjectName(QStringLiteral("btAendern"));
    auto *btSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {btZuweisen, btAbsatz, btZeichen, btAendern, btSchliessen})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbStile, 1);
    layout->addLayout(buttons);
    // Shared by both "Neu" buttons. The answer is trimmed and Neu refuses a name that is then
    // empty, so a blank answer creates nothing.
    const auto ask = [this](bool paragraph) {
        const QString name = KVPrompt().askText(paragraph ? QStringLiteral("Neue Absatzvorlage") : QStringLiteral("Neue Zeichenvorlage"),
                                                QStringLiteral("Name der Stilvorlage"));
        Neu(name.trimmed(), paragraph);
    };
    connect(btZuweisen, &QPushButton::clicked, this, &TfrmWPStilvorlagen::Zuweisen);
    connect(btAbsatz, &QPushButton::clicked, this, [ask] { ask(true); });
    connect(btZeichen, &QPushButton::clicked, this, [ask] { ask(false); });
    connect(btAendern, &QPushButton::clicked, this, &TfrmWPStilvorlagen::changeChosenStyle);
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    // A double-click assigns the style, the same as the Zuweisen button.
    connect(lbStile, &QListWidget::itemDoubleClicked, this, &TfrmWPStilvorlagen::Zuweisen);
    showStyles();
}

void TfrmWPStilvorlagen::showStyles()
{
    // Cleared first, because the list is refilled after every new style.
    lbStile->clear();
    for (const KVStyle &style : m_editor.document()->styles()) {
        auto *item = new QListWidgetItem(style.name + (style.kind == KVStyleKind::Paragraph ? QStringLiteral("  (Absatz)")
                                                                                            : QStringLiteral("  (Zeichen)")),
                                         lbStile);
        // The bare name is stored here without the kind suffix shown in the text, because
        // document()->style and applyStyle look up that name.
        item->setData(Qt::UserRole, style.name);
    }
}

bool TfrmWPStilvorlagen::Zuweisen()
{
    const QListWidgetItem *item = lbStile->currentItem();
    // With nothing chosen or a read-only editor, it changes nothing and returns false.
    if (!item || m_editor.isReadOnly())
        return false;
    QTextCursor cursor = m_editor.textCursor();
    // applyStyle runs inside an edit block so it is one undo step. The cursor is then handed back
    // to the editor, and the result of applyStyle is passed on.
    cursor.beginEditBlock();
    const bool applied = m_editor.document()->applyStyle(cursor, item->data(Qt::UserRole).toString());
    cursor.endEditBlock();
    m_editor.setTextCursor(cursor);
    return applied;
}

// An existing style of that name is replaced.
bool TfrmWPStilvorlagen::Neu(const QString &name, bool paragraph)
{
    if (name.isEmpty() || m_editor.isReadOnly())
        return false;
    const QTextCursor cursor = m_editor.textCursor();
    KVStyle style;
    style.name = name;
    style.kind = paragraph ? KVStyleKind::Paragraph : KVStyleKind::Character;
    // Both kinds keep the character format at the cursor. Only a paragraph style also keeps the
    // block format.
    style.charFormat = cursor.charFormat();
    if (paragraph)
        style.blockFormat = cursor.blockFormat();
    m_editor.document()->setStyle(style);
    // Creating a style leaves the text untouched, so only the modified flag and the list change.
    m_editor.setModified(true);
    showStyles();
    return true;
}

void TfrmWPStilvorlagen::changeChosenStyle()
{
    const QListWidgetItem *item = lbStile->currentItem();
    const KVStyle *style = item ? m_editor.document()->style(item->data(Qt::UserRole).toString()) : nullptr;
    if (!style || m_editor.isReadOnly())
        return;
    // A copy, so the values the dialogs start from do not depend on the stored style while they
    // run.
    const KVStyle chosen = *style;
    TfrmWPZeichen character(chosen.charFormat, m_editor.document()->defaultFont(), this);
    // Cancelling either dialog ends here and changes nothing.
    if (character.exec() != QDialog::Accepted)
        return;
    // This stays an empty format for a character style, and Aendern does not merge it then.
    QTextBlockFormat paragraph;
    if (chosen.kind == KVStyleKind::Paragraph) {
        TfrmWPAbsatz paragraphDialog(chosen.blockFormat, m_editor.document()->widowOrphanControl(), this);
        if (paragraphDialog.exec() != QDialog::Accepted)
            return;
        paragraph = paragraphDialog.Format();
    }
    Aendern(chosen.name, character.Format(), paragraph);
}

bool TfrmWPStilvorlagen::Aendern(const QString &name, const QTextCharFormat &character, const QTextBlockFormat &paragraph)
{
    // The style is looked up again by name, so a name that no style has returns false.
    const KVStyle *style = m_editor.document()->style(name);
    if (!style || m_editor.isReadOnly())
        return false;
    KVStyle changed = *style;
    // merge overrides only the properties set in the given format. An empty paragraph format
    // leaves the block format as it was.
    changed.charFormat.merge(character);
    if (changed.kind == KVStyleKind::Paragraph)
        changed.blockFormat.merge(paragraph);
    m_editor.document()->setStyle(changed);
    // The changed style is stored first and restyle runs after it, so the text is re-formatted
    // with the new values.
    m_editor.document()->restyle(name);
    m_editor.setModified(true);
    return true;
}
