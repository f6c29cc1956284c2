#include "document/fWPStilvorlagen.h"

#include "core/KVPrompt.h"
#include "document/KVDocument.h"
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
    btZuweisen->setDefault(true);
    auto *btAbsatz = new QPushButton(QStringLiteral("Neue Absatzvorlage..."), this);
    auto *btZeichen = new QPushButton(QStringLiteral("Neue Zeichenvorlage..."), this);
    auto *btSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {btZuweisen, btAbsatz, btZeichen, btSchliessen})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbStile, 1);
    layout->addLayout(buttons);
    const auto ask = [this](bool paragraph) {
        const QString name = KVPrompt().askText(paragraph ? QStringLiteral("Neue Absatzvorlage") : QStringLiteral("Neue Zeichenvorlage"),
                                                QStringLiteral("Name der Stilvorlage"));
        Neu(name.trimmed(), paragraph);
    };
    connect(btZuweisen, &QPushButton::clicked, this, &TfrmWPStilvorlagen::Zuweisen);
    connect(btAbsatz, &QPushButton::clicked, this, [ask] { ask(true); });
    connect(btZeichen, &QPushButton::clicked, this, [ask] { ask(false); });
    connect(btSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(lbStile, &QListWidget::itemDoubleClicked, this, &TfrmWPStilvorlagen::Zuweisen);
    showStyles();
}

void TfrmWPStilvorlagen::showStyles()
{
    lbStile->clear();
    for (const KVStyle &style : m_editor.document()->styles()) {
        auto *item = new QListWidgetItem(style.name + (style.kind == KVStyleKind::Paragraph ? QStringLiteral("  (Absatz)")
                                                                                            : QStringLiteral("  (Zeichen)")),
                                         lbStile);
        item->setData(Qt::UserRole, style.name);
    }
}

bool TfrmWPStilvorlagen::Zuweisen()
{
    const QListWidgetItem *item = lbStile->currentItem();
    if (!item || m_editor.isReadOnly())
        return false;
    QTextCursor cursor = m_editor.textCursor();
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
    style.charFormat = cursor.charFormat();
    if (paragraph)
        style.blockFormat = cursor.blockFormat();
    m_editor.document()->setStyle(style);
    m_editor.setModified(true);
    showStyles();
    return true;
}
