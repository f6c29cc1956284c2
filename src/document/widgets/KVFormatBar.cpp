#include "document/widgets/KVFormatBar.h"

#include "document/KVListStyle.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QLocale>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <functional>

KVFormatBar::KVFormatBar(KVDocumentEditor &editor, QWidget *parent)
    : QToolBar(parent)
    , m_editor(&editor)
{
    setObjectName(QStringLiteral("FormatBar"));
    QToolBar *bar = this;
    const auto mergeFormat = [this](const QTextCharFormat &format) {
        QTextCursor cursor = m_editor->textCursor();
        cursor.mergeCharFormat(format);
        m_editor->setTextCursor(cursor);
    };
    auto *font = new QFontComboBox(bar);
    font->setObjectName(QStringLiteral("cbSchriftart"));
    font->setFontFilters(QFontComboBox::ScalableFonts);
    bar->addWidget(font);
    connect(font, &QFontComboBox::textActivated, this, [mergeFormat](const QString &family) {
        QTextCharFormat format;
        format.setFontFamilies(QStringList{family});
        mergeFormat(format);
    });
    auto *size = new QComboBox(bar);
    size->setObjectName(QStringLiteral("cbGroesse"));
    size->setEditable(true);
    for (int points = 6; points <= 96; points += points < 12 ? 1 : points < 28 ? 2 : points < 48 ? 8 : 24)
        size->addItem(QString::number(points));
    bar->addWidget(size);
    connect(size, &QComboBox::textActivated, this, [mergeFormat](const QString &text) {
        bool ok = false;
        const double points = text.toDouble(&ok);
        if (!ok || points < 6 || points > 96)
            return;
        QTextCharFormat format;
        format.setFontPointSize(points);
        mergeFormat(format);
    });
    const auto toggle = [this, bar, mergeFormat](const QString &caption, const QString &hint,
                                                 std::function<void(QTextCharFormat &, const QTextCharFormat &)> change) {
        QAction *action = bar->addAction(caption, this, [this, mergeFormat, change] {
            QTextCharFormat format;
            change(format, m_editor->textCursor().charFormat());
            mergeFormat(format);
        });
        action->setToolTip(hint);
        return action;
    };
    toggle(QStringLiteral("F"), QStringLiteral("Fett"), [](QTextCharFormat &f, const QTextCharFormat &now) {
        f.setFontWeight(now.fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    });
    toggle(QStringLiteral("K"), QStringLiteral("Kursiv"),
           [](QTextCharFormat &f, const QTextCharFormat &now) { f.setFontItalic(!now.fontItalic()); });
    toggle(QStringLiteral("U"), QStringLiteral("Unterstrichen"),
           [](QTextCharFormat &f, const QTextCharFormat &now) { f.setFontUnderline(!now.fontUnderline()); });
    toggle(QStringLiteral("S"), QStringLiteral("Durchgestrichen"),
           [](QTextCharFormat &f, const QTextCharFormat &now) { f.setFontStrikeOut(!now.fontStrikeOut()); });
    toggle(QStringLiteral("x²"), QStringLiteral("Hochgestellt"), [](QTextCharFormat &f, const QTextCharFormat &now) {
        f.setVerticalAlignment(now.verticalAlignment() == QTextCharFormat::AlignSuperScript
                                   ? QTextCharFormat::AlignNormal
                                   : QTextCharFormat::AlignSuperScript);
    });
    bar->addSeparator();
    const struct { const char *caption; const char *hint; Qt::Alignment alignment; } alignments[] = {
        {"links", "Linksbündig", Qt::AlignLeft},
        {"mitte", "Zentriert", Qt::AlignHCenter},
        {"rechts", "Rechtsbündig", Qt::AlignRight},
        {"Block", "Blocksatz", Qt::AlignJustify},
    };
    for (const auto &kind : alignments) {
        const Qt::Alignment alignment = kind.alignment;
        bar->addAction(QString::fromUtf8(kind.caption), this, [this, alignment] {
            QTextCursor cursor = m_editor->textCursor();
            QTextBlockFormat format;
            format.setAlignment(alignment);
            cursor.mergeBlockFormat(format);
            m_editor->setTextCursor(cursor);
        })->setToolTip(QString::fromUtf8(kind.hint));
    }
    bar->addSeparator();
    for (const bool numbered : {false, true}) {
        bar->addAction(numbered ? QStringLiteral("1.") : QStringLiteral("•"), this, [this, numbered] {
            KVListStyle::toggle(m_editor->textCursor(), numbered);
        })->setToolTip(numbered ? QStringLiteral("Nummerierung") : QStringLiteral("Aufzählung"));
    }
    bar->addSeparator();
    bar->addAction(QStringLiteral("+"), this, [this] { m_editor->setZoom(m_editor->zoom() + 10); })
        ->setToolTip(QStringLiteral("Vergrößern"));
    bar->addAction(QStringLiteral("−"), this, [this] { m_editor->setZoom(m_editor->zoom() - 10); })
        ->setToolTip(QStringLiteral("Verkleinern"));
    bar->addAction(QStringLiteral("↶"), this, [this] { m_editor->undo(); })->setToolTip(QStringLiteral("Rückgängig"));
    bar->addAction(QStringLiteral("↷"), this, [this] { m_editor->redo(); })->setToolTip(QStringLiteral("Wiederherstellen"));
    // The lists show the font at the cursor.
    connect(m_editor, &KVDocumentEditor::cursorPositionChanged, bar, [this, font, size] {
        QTextCursor cursor = m_editor->textCursor();
        if (cursor.isNull())
            return;
        // At the start of a line the text that follows is what the user types into.
        if (!cursor.hasSelection() && cursor.atBlockStart() && !cursor.atBlockEnd())
            cursor.movePosition(QTextCursor::NextCharacter);
        const QFont shown = cursor.charFormat().font().resolve(cursor.document()->defaultFont());
        font->setCurrentFont(shown);
        size->setEditText(QLocale(QLocale::German).toString(shown.pointSizeF()));
    });
}
