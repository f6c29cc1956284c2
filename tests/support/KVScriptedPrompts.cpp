/*
 * Records each prompt as a TKVShownPrompt in m_shown, and takes replies from the answer queue
 * through next(). A prompt with no queued answer counts as unexpected and gets an empty string,
 * which question() turns into Cancel and the other methods return unchanged. TKVPromptScope
 * installs a new scripted object through InstallPrompts and puts the previous prompts back when it
 * is destroyed.
 */
#include "KVScriptedPrompts.h"

#include <QMap>

QString TKVScriptedPrompts::next(bool &found)
{
    // Answers are used in the order answer() queued them.
    found = !m_answers.isEmpty();
    if (!found) {
        ++m_unexpected;
        return QString();
    }
    return m_answers.takeFirst();
}

void TKVScriptedPrompts::message(const QString &text, const QString &title, TKVPromptIcon icon)
{
    m_shown.append({QStringLiteral("message"), title, QString(), text, icon, {}});
}

TKVAnswer TKVScriptedPrompts::question(const QString &text, TKVButtons buttons, const QString &title, TKVPromptIcon icon)
{
    // Button sets missing from this map get an empty caption list through QMap::value.
    static const QMap<TKVButtons, QStringList> captions = {
        {TKVButtons::Ok, {QStringLiteral("OK")}},
        {TKVButtons::OkCancel, {QStringLiteral("OK"), QStringLiteral("Abbrechen")}},
        {TKVButtons::YesNo, {QStringLiteral("Ja"), QStringLiteral("Nein")}},
        {TKVButtons::YesNoCancel, {QStringLiteral("Ja"), QStringLiteral("Nein"), QStringLiteral("Abbrechen")}},
    };
    m_shown.append({QStringLiteral("question"), title, QString(), text, icon, captions.value(buttons)});
    bool found = false;
    const QString reply = next(found);
    // Only the exact, case-sensitive texts "Yes", "No" and "OK" are recognised; "Ja", an empty
    // reply or a missing one all give Cancel.
    if (reply == QLatin1String("Yes"))
        return TKVAnswer::Yes;
    if (reply == QLatin1String("No"))
        return TKVAnswer::No;
    if (reply == QLatin1String("OK"))
        return TKVAnswer::Ok;
    return TKVAnswer::Cancel;
}

QString TKVScriptedPrompts::taskDialog(const TKVTaskDialog &dialog)
{
    m_shown.append({QStringLiteral("task"), dialog.title, dialog.instruction, dialog.content, dialog.icon, dialog.buttons});
    // A dialog with a single button needs no scripted answer.
    if (dialog.buttons.size() == 1)
        return dialog.buttons.first();
    // A dialog with one button consumes no queued answer, so any answer stays for the next prompt.
    bool found = false;
    return next(found);
}

QString TKVScriptedPrompts::askPassword(const QString &caption, const QString &title, const QString &text)
{
    // The caption goes into title and the title into instruction, the layout the tests check.
    m_shown.append({QStringLiteral("password"), caption, title, text, TKVPromptIcon::None, {}});
    bool found = false;
    return next(found);
}

QString TKVScriptedPrompts::askText(const QString &caption, const QString &prompt, const QString &value)
{
    m_shown.append({QStringLiteral("input"), caption, value, prompt, TKVPromptIcon::None, {}});
    bool found = false;
    return next(found);
}

QString TKVScriptedPrompts::openFileName(const QString &caption, const QString &folder, const QString &)
{
    m_shown.append({QStringLiteral("open"), caption, QString(), folder, TKVPromptIcon::None, {}});
    bool found = false;
    return next(found);
}

QString TKVScriptedPrompts::saveFileName(const QString &caption, const QString &proposal, const QString &,
                                         QString *selectedFilter)
{
    // The filter is recorded as shown before a queued filter replaces it; m_filters is used only
    // when the caller passes selectedFilter.
    m_shown.append({QStringLiteral("save"), caption, selectedFilter ? *selectedFilter : QString(), proposal,
                    TKVPromptIcon::None, {}});
    if (selectedFilter && !m_filters.isEmpty())
        *selectedFilter = m_filters.takeFirst();
    bool found = false;
    return next(found);
}

QString TKVScriptedPrompts::chooseFolder(const QString &caption, const QString &folder)
{
    m_shown.append({QStringLiteral("folder"), caption, QString(), folder, TKVPromptIcon::None, {}});
    bool found = false;
    return next(found);
}

void TKVScriptedPrompts::showWaitInfo(const QString &text)
{
    m_shown.append({QStringLiteral("wait"), QString(), QString(), text, TKVPromptIcon::None, {}});
    m_waitVisible = true;
}

void TKVScriptedPrompts::hideWaitInfo()
{
    m_waitVisible = false;
}

TKVPromptScope::TKVPromptScope()
{
    auto prompts = std::make_unique<TKVScriptedPrompts>();
    // The raw pointer is taken before ownership moves into InstallPrompts.
    m_prompts = prompts.get();
    m_previous = InstallPrompts(std::move(prompts));
}

TKVPromptScope::~TKVPromptScope()
{
    // Puts back the prompts that were installed before, so scopes can be nested.
    InstallPrompts(std::move(m_previous));
}
