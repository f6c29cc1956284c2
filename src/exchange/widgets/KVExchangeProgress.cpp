/*
 * A dialog that carries a progress panel and forwards the TKVProgress calls to it. The window is
 * visible only between start and finish, because start shows it and finish hides it again.
 */
#include "exchange/widgets/KVExchangeProgress.h"

#include "core/widgets/KVProgressPanel.h"

#include <QVBoxLayout>

TKVExchangeProgress::TKVExchangeProgress(QWidget *parent)
    : QDialog(parent)
    , m_panel(new TKVProgressPanel(this))
{
    setObjectName(QStringLiteral("TKVExchangeProgress"));
    setWindowTitle(QStringLiteral(" Datenaustausch"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    setMinimumWidth(380);
}

// The window is shown before the panel starts, so the first text appears in a visible window.
void TKVExchangeProgress::start(const QString &text, int maximum)
{
    show();
    m_panel->start(text, maximum);
}

bool TKVExchangeProgress::step(int position, const QString &text)
{
    // Whatever the panel reports for this step is passed straight back to the running command.
    return m_panel->step(position, text);
}

void TKVExchangeProgress::finish()
{
    m_panel->finish();
    hide();
}
