#pragma once
// Starts a progress display and finishes it when the run ends, also by an error.

#include "core/KVProgress.h"

class TKVProgressRun
{
public:
    TKVProgressRun(TKVProgress &progress, const QString &text, int maximum)
        : m_progress(progress)
    {
        m_progress.start(text, maximum);
    }
    ~TKVProgressRun() { m_progress.finish(); }
    TKVProgressRun(const TKVProgressRun &) = delete;
    TKVProgressRun &operator=(const TKVProgressRun &) = delete;

private:
    TKVProgress &m_progress;
};
