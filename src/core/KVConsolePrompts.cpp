#include "core/KVConsolePrompts.h"

#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

namespace {
void printError(const QString &text)
{
    QTextStream err(stderr);
    err << text << Qt::endl;
}
} // namespace

void TKVConsolePrompts::message(const QString &text, const QString &, TKVPromptIcon)
{
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    printError(plain);
}

TKVAnswer TKVConsolePrompts::question(const QString &text, TKVButtons buttons, const QString &title, TKVPromptIcon icon)
{
    message(text, title, icon);
    return buttons == TKVButtons::YesNo || buttons == TKVButtons::YesNoCancel ? TKVAnswer::No : TKVAnswer::Cancel;
}

QString TKVConsolePrompts::taskDialog(const TKVTaskDialog &dialog)
{
    printError(dialog.instruction);
    if (!dialog.content.isEmpty())
        printError(PlainPromptText(dialog.content));
    // Without a user to ask, a dialog with a single button is confirmed and any
    // other choice is declined.
    return dialog.buttons.size() == 1 ? dialog.buttons.first() : QString();
}

QString TKVConsolePrompts::askPassword(const QString &, const QString &title, const QString &text)
{
    QTextStream err(stderr);
    err << title;
    if (!text.isEmpty())
        err << " (" << text << ")";
    err << ": " << Qt::flush;
#ifdef Q_OS_UNIX
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
#endif
    std::string line;
    std::getline(std::cin, line);
#ifdef Q_OS_UNIX
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err << Qt::endl;
    }
#endif
    return QString::fromStdString(line);
}

QString TKVConsolePrompts::askText(const QString &, const QString &, const QString &)
{
    return QString();
}

QString TKVConsolePrompts::openFileName(const QString &, const QString &, const QString &)
{
    return QString();
}

QString TKVConsolePrompts::saveFileName(const QString &, const QString &, const QString &, QString *)
{
    return QString();
}

QString TKVConsolePrompts::chooseFolder(const QString &, const QString &)
{
    return QString();
}

void TKVConsolePrompts::showWaitInfo(const QString &) {}

void TKVConsolePrompts::hideWaitInfo() {}

void TKVConsolePrompts::beep() {}
