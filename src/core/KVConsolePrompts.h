#pragma once
// Prompts for runs without a window: messages go to stderr, questions take
// their safe answer, passwords are read from the terminal without echo.

#include "core/KVPrompt.h"

class TKVConsolePrompts : public TKVPrompts
{
public:
    void message(const QString &text, const QString &title, TKVPromptIcon icon) override;
    TKVAnswer question(const QString &text, TKVButtons buttons, const QString &title, TKVPromptIcon icon) override;
    QString taskDialog(const TKVTaskDialog &dialog) override;
    QString askPassword(const QString &caption, const QString &title, const QString &text) override;
    QString askText(const QString &caption, const QString &prompt, const QString &value) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &proposal, const QString &filter,
                         QString *selectedFilter = nullptr) override;
    QString chooseFolder(const QString &caption, const QString &folder) override;
    void showWaitInfo(const QString &text) override;
    void hideWaitInfo() override;
    void beep() override;
};
