#pragma once
// A dialog's progress bar as the progress of an import or export: shown
// while it runs, the window repainted between records, and cancelled when
// the user pressed the dialog's cancel button.

#include "core/KVProgress.h"

#include <QApplication>
#include <QProgressBar>

class TKVExchangeProgress : public TKVProgress
{
public:
    explicit TKVExchangeProgress(QProgressBar &bar)
        : m_bar(bar)
    {
    }
    void Cancel() { m_cancelled = true; }

    void start(const QString &, int maximum) override
    {
        m_cancelled = false;
        m_bar.setRange(0, qMax(1, maximum));
        m_bar.setValue(0);
        m_bar.show();
        QApplication::processEvents();
    }
    bool step(int position, const QString & = {}) override
    {
        m_bar.setValue(position);
        QApplication::processEvents();
        return !m_cancelled;
    }
    void finish() override { m_bar.hide(); }

private:
    QProgressBar &m_bar;
    bool m_cancelled = false;
};
