#pragma once
// The progress line of the backup dialogs: text, bar and "Abbrechen". It is
// the progress of a running backup or restore; "Abbrechen" stops it at the
// next step.

#include "core/KVProgress.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TKVBackupProgress : public QWidget, public TKVProgress
{
    Q_OBJECT
public:
    explicit TKVBackupProgress(QWidget *parent = nullptr);

    void start(const QString &text, int maximum) override;
    bool step(int position, const QString &text = {}) override;
    void finish() override;

private:
    QLabel *lbProgress;
    QProgressBar *pbGesamt;
    QPushButton *btAbbrechen;
    bool m_cancelled = false;
    bool m_running = false;
};
