#include "safety/widgets/KVBackupProgress.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TKVBackupProgress::TKVBackupProgress(QWidget *parent)
    : QWidget(parent)
{
    lbProgress = new QLabel(this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    pbGesamt = new QProgressBar(this);
    pbGesamt->setObjectName(QStringLiteral("pbGesamt"));
    btAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btAbbrechen->setObjectName(QStringLiteral("btAbbrechen"));
    connect(btAbbrechen, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    auto *bar = new QHBoxLayout;
    bar->addWidget(pbGesamt, 1);
    bar->addWidget(btAbbrechen);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lbProgress);
    layout->addLayout(bar);
    hide();
}

void TKVBackupProgress::start(const QString &text, int maximum)
{
    m_cancelled = false;
    lbProgress->setText(text);
    pbGesamt->setRange(0, qMax(1, maximum));
    pbGesamt->setValue(0);
    if (!m_running)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    m_running = true;
    show();
    QApplication::processEvents();
}

bool TKVBackupProgress::step(int position, const QString &text)
{
    pbGesamt->setValue(qMin(position, pbGesamt->maximum()));
    if (!text.isEmpty())
        lbProgress->setText(text);
    // Lets "Abbrechen" be clicked while the run goes on.
    QApplication::processEvents();
    return !m_cancelled;
}

void TKVBackupProgress::finish()
{
    if (!m_running)
        return;
    m_running = false;
    QApplication::restoreOverrideCursor();
    hide();
}
