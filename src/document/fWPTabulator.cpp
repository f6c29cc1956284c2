#include "document/fWPTabulator.h"

#include "document/KVTwips.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>

namespace {

const QString kKinds[] = {QStringLiteral("Links"), QStringLiteral("Rechts"), QStringLiteral("Zentriert"),
                          QStringLiteral("Dezimal")};
const QTextOption::TabType kTypes[] = {QTextOption::LeftTab, QTextOption::RightTab, QTextOption::CenterTab,
                                       QTextOption::DelimiterTab};

int kindOf(const QTextOption::Tab &tab)
{
    for (int i = 0; i < 4; ++i) {
        if (kTypes[i] == tab.type)
            return i;
    }
    return 0;
}

} // namespace

TfrmWPTabulator::TfrmWPTabulator(const QList<QTextOption::Tab> &tabs, QWidget *parent)
    : QDialog(parent)
    , m_tabs(tabs)
{
    setObjectName(QStringLiteral("frmWPTabulator"));
    setWindowTitle(QStringLiteral("Tabulator"));
    lbTabs = new QListWidget(this);
    lbTabs->setObjectName(QStringLiteral("lbTabs"));
    sePosition = new QDoubleSpinBox(this);
    sePosition->setObjectName(QStringLiteral("sePosition"));
    sePosition->setRange(0, 50);
    sePosition->setDecimals(2);
    sePosition->setSingleStep(0.25);
    sePosition->setSuffix(QStringLiteral(" cm"));
    cbArt = new QComboBox(this);
    cbArt->setObjectName(QStringLiteral("cbArt"));
    for (const QString &kind : kKinds)
        cbArt->addItem(kind);
    auto *btSetzen = new QPushButton(QStringLiteral("Setzen"), this);
    btSetzen->setObjectName(QStringLiteral("btSetzen"));
    auto *btLoeschen = new QPushButton(QStringLiteral("Löschen"), this);
    btLoeschen->setObjectName(QStringLiteral("btLoeschen"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Tabstopps"), lbTabs);
    layout->addRow(QStringLiteral("Position"), sePosition);
    layout->addRow(QStringLiteral("Ausrichtung"), cbArt);
    layout->addRow(btSetzen, btLoeschen);
    layout->addRow(buttons);
    connect(btSetzen, &QPushButton::clicked, this, &TfrmWPTabulator::Setzen);
    connect(btLoeschen, &QPushButton::clicked, this, &TfrmWPTabulator::Loeschen);
    connect(lbTabs, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= m_tabs.size())
            return;
        sePosition->setValue(KVTwips::toCm(m_tabs[row].position));
        cbArt->setCurrentIndex(kindOf(m_tabs[row]));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showTabs();
}

void TfrmWPTabulator::showTabs()
{
    std::sort(m_tabs.begin(), m_tabs.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
    lbTabs->clear();
    for (const QTextOption::Tab &tab : std::as_const(m_tabs))
        lbTabs->addItem(QLocale(QLocale::German).toString(KVTwips::toCm(tab.position), 'f', 2) + QStringLiteral(" cm  ")
                        + kKinds[kindOf(tab)]);
}

// A stop at the same position is replaced.
void TfrmWPTabulator::Setzen()
{
    const qreal position = qRound(KVTwips::fromCm(sePosition->value()));
    m_tabs.removeIf([position](const QTextOption::Tab &tab) { return qAbs(tab.position - position) < 1; });
    const int kind = cbArt->currentIndex();
    m_tabs.append(QTextOption::Tab(position, kTypes[kind], kind == 3 ? QLatin1Char(',') : QChar()));
    showTabs();
}

void TfrmWPTabulator::Loeschen()
{
    const int row = lbTabs->currentRow();
    if (row < 0 || row >= m_tabs.size())
        return;
    m_tabs.removeAt(row);
    showTabs();
}

bool TfrmWPTabulator::Execute(KVDocumentEditor &editor, QWidget *parent)
{
    if (!editor.document() || editor.isReadOnly())
        return false;
    QTextCursor cursor = editor.textCursor();
    TfrmWPTabulator dialog(KVTwips::tabsFromQtPixels(cursor.blockFormat().tabPositions()), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QTextBlockFormat format;
    format.setTabPositions(KVTwips::tabsToQtPixels(dialog.Tabs()));
    cursor.mergeBlockFormat(format);
    editor.setTextCursor(cursor);
    return true;
}
