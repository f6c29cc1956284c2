#include "core/KVPrompt.h"

#include "core/KVConsolePrompts.h"
#include "core/KVOutputGuard.h"

#include <QRegularExpression>

namespace {
std::unique_ptr<TKVPrompts> &installed()
{
    static std::unique_ptr<TKVPrompts> prompts = std::make_unique<TKVConsolePrompts>();
    return prompts;
}
} // namespace

TKVPrompts &KVPrompt()
{
    return *installed();
}

std::unique_ptr<TKVPrompts> InstallPrompts(std::unique_ptr<TKVPrompts> prompts)
{
    std::unique_ptr<TKVPrompts> previous = std::move(installed());
    installed() = std::move(prompts);
    return previous;
}

QString TKVPrompts::saveOutputFileName(const QString &caption, const QString &proposal, const QString &filter,
                                       const QString &reading)
{
    return AskOutputFileName(*this, {.caption = caption, .proposal = proposal, .filter = filter, .reading = reading});
}

QString PlainPromptText(const QString &markup)
{
    QString text = markup;
    text.replace(QRegularExpression(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\n"));
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text;
}

QString WithReason(const QString &sentence, const QString &reason)
{
    if (reason.isEmpty() || reason == sentence)
        return sentence;
    return sentence + QStringLiteral(" (") + reason + QLatin1Char(')');
}

TKVSaveChoice AskToSave(const QString &question, const QString &title)
{
    switch (KVPrompt().question(question, TKVButtons::YesNoCancel, title, TKVPromptIcon::Question)) {
    case TKVAnswer::Yes: return TKVSaveChoice::Save;
    case TKVAnswer::No: return TKVSaveChoice::Discard;
    default: return TKVSaveChoice::Stay;
    }
}
