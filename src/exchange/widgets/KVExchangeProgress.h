#pragma once
// The progress of an exchange command of the main window's menu: a small
// window with text, bar and "Abbrechen", shown while the command runs.

#include "core/KVProgress.h"

#include <QDialog>

class TKVProgressPanel;

class TKVExchangeProgress : public QDialog, public TKVProgress
{
    Q_OBJECT
public:
    explicit TKVExchangeProgress(QWidget *parent);

    void start(const QString &text, int maximum) override;
    bool step(int position, const QString &text = {}) override;
    void finish() override;

private:
    TKVProgressPanel *m_panel;
};
