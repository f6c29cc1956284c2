#pragma once
// The prompts of the windowed program: message boxes, task dialogs, password
// prompt, file dialogs and the wait box, parented to the active window.

#include "core/KVPrompt.h"

#include <QPointer>

class QWidget;

class TKVWidgetPrompts : public TKVPrompts
{
public:
    TKVWidgetPrompts();
    ~TKVWidgetPrompts() override;

    void message(const QString &text, const QString &title, TKVPromptIcon icon) override;
    TKVAnswer question(const QString &text, TKVButtons buttons, const QString &title, TKVPromptIcon icon) override;
    QString taskDialog(const TKVTaskDialog &dialog) override;
    QString askPassword(const QString &caption, const QString &title, const QString &text) override;
    QString askDatabasePassword(const QString &caption, const QString &title, const QString &database) override;
    QString askText(const QString &caption, const QString &prompt, const QString &value) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &proposal, const QString &filter,
                         QString *selectedFilter = nullptr) override;
    QString chooseFolder(const QString &caption, const QString &folder) override;
    void showWaitInfo(const QString &text) override;
    void hideWaitInfo() override;
    void beep() override;

private:
    QPointer<QWidget> m_waitBox;
};

// Turns the markup of task dialogs (<b>, <i>, <br>, <a href>) into rich text.
QString TaskDialogHtml(const QString &content);
