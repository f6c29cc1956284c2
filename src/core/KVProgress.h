#pragma once
// Progress and cancel for long runs (imports, backups, a PDF for a class).
// The GUI shows a progress bar; the command line and tests use their own.

#include <QString>

class TKVProgress
{
public:
    virtual ~TKVProgress() = default;
    virtual void start(const QString &text, int maximum) = 0;
    // Reports the position; false when the user asked to cancel.
    virtual bool step(int position, const QString &text = {}) = 0;
    virtual void finish() = 0;
};

// For callers that need no display.
class TKVNoProgress : public TKVProgress
{
public:
    void start(const QString &, int) override {}
    bool step(int, const QString & = {}) override { return true; }
    void finish() override {}
};
