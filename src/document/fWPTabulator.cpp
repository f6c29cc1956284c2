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

// In the order of KVTabLeader.
const QString kLeaders[] = {QStringLiteral("Ohne"), QStringLiteral("Punkte"), QStringLiteral("Striche"),
                            QStringLiteral("Unterstrich"), QStringLiteral("Dicke Linie"), QStringLiteral("Gleichheitszeichen")};

int kindOf(const KVTabStop &tab)
{
    for (int i = 0; i < 4; ++i) {
        if (kTypes[i] == tab.type)
            return i;
    }
    return 0;
}

} // namespace

TfrmWPTabulator::TfrmWPTabulator(const QList<KVTabStop> &tabs, QWidget *parent)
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
    cbFuellzeichen = new QComboBox(this);
    cbFuellzeichen->setObjectName(QStringLiteral("cbFuellzeichen"));
    for (const QString &leader : kLeaders)
        cbFuellzeichen->addItem(leader);
    auto *btSetzen = new QPushButton(QStringLiteral("Setzen"), this);
    btSetzen->setObjectName(QStringLiteral("btSetzen"));
    auto *btLoeschen = new QPushButton(QStringLiteral("Löschen"), this);
    btLoeschen->setObjectName(QStringLiteral("btLoeschen"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Tabstopps"), lbTabs);
    layout->addRow(QStringLiteral("Position"), sePosition);
    layout->addRow(QStringLiteral("Ausrichtung"), cbArt);
    layout->addRow(QStringLiteral("Füllzeichen"), cbFuellzeichen);
    layout->addRow(btSetzen, btLoeschen);
    layout->addRow(buttons);
    connect(btSetzen, &QPushButton::clicked, this, &TfrmWPTabulator::Setzen);
    connect(btLoeschen, &QPushButton::clicked, this, &TfrmWPTabulator::Loeschen);
    connect(lbTabs, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || row >= m_tabs.size())
            return;
        sePosition->setValue(KVTwips::toCm(m_tabs[row].position));
        cbArt->setCurrentIndex(kindOf(m_tabs[row]));
        cbFuellzeichen->setCurrentIndex(int(m_tabs[row].leader));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showTabs();
}

void TfrmWPTabulator::showTabs()
{
    std::sort(m_tabs.begin(), m_tabs.end(), [](const auto &a, const auto &b) { return a.position < b.position; });
    lbTabs->clear();
    for (const KVTabStop &tab : std::as_const(m_tabs)) {
        QString entry = QLocale(QLocale::German).toString(KVTwips::toCm(tab.position), 'f', 2) + QStringLiteral(" cm  ")
                        + kKinds[kindOf(tab)];
        if (tab.leader != KVTabLeader::None)
            entry += QStringLiteral("  ") + kLeaders[int(tab.leader)];
        lbTabs->addItem(entry);
    }
}

// A stop at the same position is replaced.
void TfrmWPTabulator::Setzen()
{
    const qreal position = qRound(KVTwips::fromCm(sePosition->value()));
    m_tabs.removeIf([position](const KVTabStop &tab) { return qAbs(tab.position - position) < 1; });
    const int kind = cbArt->currentIndex();
    m_tabs.append(KVTabStop{position, kTypes[kind], kind == 3 ? QLatin1Char(',') : QChar(),
                            KVTabLeader(cbFuellzeichen->currentIndex())});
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
    TfrmWPTabulator dialog(KVTabStop::of(cursor.blockFormat()), parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QTextBlockFormat format;
    KVTabStop::set(format, dialog.Tabs());
    cursor.mergeBlockFormat(format);
    editor.setTextCursor(cursor);
    return true;
}
