/*
 * A progress panel that stays hidden until start. start resets the cancel flag, sets the range,
 * sets the wait cursor and filters the top-level window's events once, then shows itself. step
 * moves the bar, pumps events and returns false once Abbrechen was clicked. finish undoes the
 * filter and the cursor and hides the panel; the destructor calls it, so a panel destroyed mid-run
 * still restores both.
 */
#include "core/widgets/KVProgressPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TKVProgressPanel::TKVProgressPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnProgress"));
    lbProgress = new QLabel(this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btAbbrechen->setObjectName(QStringLiteral("btAbbrechen"));
    connect(btAbbrechen, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    auto *bar = new QHBoxLayout;
    bar->addWidget(pbProgress, 1);
    bar->addWidget(btAbbrechen);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbProgress);
    layout->addLayout(bar);
    hide();
}

TKVProgressPanel::~TKVProgressPanel()
{
    finish();
}

void TKVProgressPanel::start(const QString &text, int maximum)
{
    m_cancelled = false;
    lbProgress->setText(text);
    // A maximum of 0 or below gives the range 0 to 1 rather than an empty range.
    pbProgress->setRange(0, qMax(1, maximum));
    pbProgress->setValue(0);
    // A repeated start without finish neither stacks cursor overrides nor installs the filter
    // twice, so one finish undoes both.
    if (!m_guarded) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guarded window is the top-level window that contains the panel.
        m_guarded = window();
        m_guarded->installEventFilter(this);
    }
    show();
    btAbbrechen->setFocus();
    QApplication::processEvents();
}

bool TKVProgressPanel::step(int position, const QString &text)
{
    // Positions above the maximum are clamped to it.
    pbProgress->setValue(qMin(position, pbProgress->maximum()));
    if (!text.isEmpty())
        lbProgress->setText(text);
    // Lets "Abbrechen" be clicked while the run goes on.
    QApplication::processEvents();
    return !m_cancelled;
}

void TKVProgressPanel::finish()
{
    if (m_guarded) {
        m_guarded->removeEventFilter(this);
        m_guarded = nullptr;
        // Pairs with the single override set in start.
        QApplication::restoreOverrideCursor();
    }
    hide();
}

bool TKVProgressPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_guarded) {
        if (event->type() == QEvent::Close) {
            // Ignoring the close event and consuming it keeps the window open.
            event->ignore();
            return true;
        }
        // Escape is consumed so that a dialog window does not reject and close.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
