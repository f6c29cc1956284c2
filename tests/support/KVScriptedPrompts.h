#pragma once
// Prompts for tests: every prompt is recorded with its texts, and answers are
// taken from a queue the test fills beforehand. A prompt without a queued
// answer is recorded as unexpected and gets the cancelling answer.

#include "core/KVPrompt.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TKVShownPrompt
{
    QString kind;        // "message", "question", "task", "password", "input", "open", "save", "folder", "wait"
    QString title;
    QString instruction; // task dialogs; the title for passwords; the preset of input boxes; the filter shown first by save dialogs
    QString text;        // message text, task content, password explanation, input prompt
    TKVPromptIcon icon = TKVPromptIcon::None;
    QStringList buttons; // task dialogs; the captions of a question's buttons
};

class TKVScriptedPrompts : public TKVPrompts
{
public:
    // Answers: "Yes", "No", "OK", "Cancel" for questions; a button caption for
    // task dialogs with more than one button; the text for passwords, input boxes and file dialogs.
    void answer(const QString &reply) { m_answers.append(reply); }
    // The filter the next save dialog returns as chosen; without one it keeps the filter shown first.
    void chooseFilter(const QString &filter) { m_filters.append(filter); }

    const QList<TKVShownPrompt> &shown() const { return m_shown; }
    int unexpected() const { return m_unexpected; }
    int pendingAnswers() const { return int(m_answers.size()); }
    bool waitInfoVisible() const { return m_waitVisible; }
    void clear() { m_shown.clear(); m_answers.clear(); m_filters.clear(); m_unexpected = 0; }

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
    void beep() override {}

private:
    QString next(bool &found);

    QList<TKVShownPrompt> m_shown;
    QStringList m_answers;
    QStringList m_filters;
    int m_unexpected = 0;
    bool m_waitVisible = false;
};

// Installs scripted prompts for the lifetime of the object (typically one test function).
class TKVPromptScope
{
public:
    TKVPromptScope();
    ~TKVPromptScope();
    TKVScriptedPrompts &operator*() { return *m_prompts; }
    TKVScriptedPrompts *operator->() { return m_prompts; }
    TKVScriptedPrompts *get() { return m_prompts; }

private:
    TKVScriptedPrompts *m_prompts;
    std::unique_ptr<TKVPrompts> m_previous;
};
