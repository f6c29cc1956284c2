#pragma once
// The progress of a long run inside a window: text, bar and "Abbrechen",
// which stops the run at its next step. While the run goes on the window
// stays open: Escape and its close box are refused, as closing it would
// leave the run without its display.

#include "core/KVProgress.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TKVProgressPanel : public QWidget, public TKVProgress
{
    Q_OBJECT
public:
    explicit TKVProgressPanel(QWidget *parent = nullptr);
    ~TKVProgressPanel() override;

    void start(const QString &text, int maximum) override;
    bool step(int position, const QString &text = {}) override;
    void finish() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *lbProgress;
    QProgressBar *pbProgress;
    QPushButton *btAbbrechen;
    QWidget *m_guarded = nullptr; // the window kept open while running
    bool m_cancelled = false;
};
