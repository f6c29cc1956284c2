/*
 * Chooses a bullet or numbering style, a level and a start number for the list at the editor's
 * cursor. The two tabs each list KVListKind values with a sample caption. The current list format
 * selects the tab and the item, and Kind reads the selected item of the visible tab. Execute
 * passes kind, level and start to KVListStyle::apply on the cursor.
 */
#include "document/fWPNummerierung.h"

#include "document/widgets/KVDocumentEditor.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextList>
#include <QVBoxLayout>

namespace {

// Numbered kinds have fixed sample captions. Every other kind shows the bullet character
// KVListStyle gives for it.
QString caption(KVListKind kind)
{
    switch (kind) {
    case KVListKind::None:
        return QStringLiteral("Keine");
    case KVListKind::Decimal:
        return QStringLiteral("1. 2. 3.");
    case KVListKind::DecimalParen:
        return QStringLiteral("1) 2) 3)");
    case KVListKind::LowerAlpha:
        return QStringLiteral("a. b. c.");
    case KVListKind::UpperAlpha:
        return QStringLiteral("A. B. C.");
    case KVListKind::LowerRoman:
        return QStringLiteral("i. ii. iii.");
    case KVListKind::UpperRoman:
        return QStringLiteral("I. II. III.");
    default:
        return QString(KVListStyle::bullet(kind));
    }
}

} // namespace

TfrmWPNummerierung::TfrmWPNummerierung(const QTextListFormat &current, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWPNummerierung"));
    setWindowTitle(QStringLiteral("Nummerierung und Aufzählung"));
    const KVListKind kind = KVListStyle::kindOf(current);

    tcArt = new QTabWidget(this);
    tcArt->setObjectName(QStringLiteral("tcArt"));
    lbAufzaehlung = addPage("lbAufzaehlung", QStringLiteral("Aufzählung"),
                            {KVListKind::None, KVListKind::Bullet, KVListKind::Circle, KVListKind::Square, KVListKind::Dash}, kind);
    lbNummerierung = addPage("lbNummerierung", QStringLiteral("Nummerierung"),
                             {KVListKind::None, KVListKind::Decimal, KVListKind::DecimalParen, KVListKind::LowerAlpha,
                              KVListKind::UpperAlpha, KVListKind::LowerRoman, KVListKind::UpperRoman},
                             kind);
    // A kind that is not numbered, None included, opens the Aufzählung tab.
    tcArt->setCurrentIndex(KVListStyle::isNumbered(kind) ? 1 : 0);

    seStart = new QSpinBox(this);
    seStart->setObjectName(QStringLiteral("seStart"));
    seStart->setRange(1, 9999);
    seStart->setValue(KVListStyle::startOf(current));
    seEbene = new QSpinBox(this);
    seEbene->setObjectName(QStringLiteral("seEbene"));
    seEbene->setRange(1, KVListStyle::MaxLevel);
    // With no list, level 1 is shown rather than the level of the empty format.
    seEbene->setValue(kind == KVListKind::None ? 1 : KVListStyle::levelOf(current));
    // The start number means something for numbering only.
    const auto updateStart = [this] { seStart->setEnabled(tcArt->currentWidget() == lbNummerierung); };
    connect(tcArt, &QTabWidget::currentChanged, this, updateStart);
    updateStart();

    auto *options = new QFormLayout;
    options->addRow(QStringLiteral("Beginnen mit"), seStart);
    options->addRow(QStringLiteral("Ebene"), seEbene);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tcArt);
    layout->addLayout(options);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QListWidget *TfrmWPNummerierung::addPage(const char *name, const QString &title, const QList<KVListKind> &kinds,
                                         KVListKind current)
{
    auto *list = new QListWidget(tcArt);
    list->setObjectName(QLatin1String(name));
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    // Each item gets a 96×48 cell and a font half again as large, so the samples read as pictures.
    list->setGridSize(QSize(96, 48));
    QFont font = list->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    list->setFont(font);
    for (KVListKind kind : kinds) {
        auto *item = new QListWidgetItem(caption(kind), list);
        item->setData(Qt::UserRole, int(kind));
        item->setTextAlignment(Qt::AlignCenter);
        // Both pages contain None, so for a block outside a list None is preselected on both.
        if (kind == current)
            list->setCurrentItem(item);
    }
    // When the current kind is not on this page, row 1, the first real style, is preselected
    // rather than None. For example, with Decimal current, the Aufzählung page preselects Bullet.
    if (!list->currentItem())
        list->setCurrentRow(kinds.size() > 1 ? 1 : 0);
    // A double-click accepts the dialog with that item selected.
    connect(list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    tcArt->addTab(list, title);
    return list;
}

KVListKind TfrmWPNummerierung::Kind() const
{
    // Only addPage adds tabs, so the current widget is one of the two lists.
    const auto *list = static_cast<const QListWidget *>(tcArt->currentWidget());
    const QListWidgetItem *item = list->currentItem();
    // With no current item, the result is None.
    return item ? KVListKind(item->data(Qt::UserRole).toInt()) : KVListKind::None;
}

int TfrmWPNummerierung::Level() const
{
    return seEbene->value();
}

int TfrmWPNummerierung::Start() const
{
    return seStart->value();
}

bool TfrmWPNummerierung::Execute(KVDocumentEditor &editor, QWidget *parent)
{
    if (!editor.document() || editor.isReadOnly())
        return false;
    const QTextCursor cursor = editor.textCursor();
    const QTextList *list = cursor.block().textList();
    // A block outside a list passes an empty list format.
    TfrmWPNummerierung dialog(list ? list->format() : QTextListFormat(), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The start number is passed even for bullets, whose start box is disabled.
    KVListStyle::apply(cursor, dialog.Kind(), dialog.Level(), dialog.Start()); // one undo step
    editor.setTextCursor(cursor);
    return true;
}
