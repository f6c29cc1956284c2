#pragma once
// The one seam through which the program talks to the user: message boxes,
// questions, task dialogs, password prompts, file and folder dialogs and the
// wait box. The program installs the widget implementation, the command line a
// console one, and tests a scripted one that records what a user would see.

#include <QString>
#include <QStringList>

#include <memory>

enum class TKVPromptIcon { None, Information, Warning, Error, Question, Shield };
enum class TKVButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class TKVAnswer { Ok, Cancel, Yes, No };

// A task dialog: instruction line, content with <b>, <i>, <br> and <a href>,
// named buttons. The result is the caption of the chosen button, empty when the
// dialog was closed without one.
struct TKVTaskDialog
{
    QString title; // empty: the product name
    TKVPromptIcon icon = TKVPromptIcon::Information;
    QString instruction;
    QString content;
    QStringList buttons{QStringLiteral("OK")};
    int defaultButton = 0;
    bool beep = false;
};

class TKVPrompts
{
public:
    virtual ~TKVPrompts() = default;

    virtual void message(const QString &text, const QString &title = {},
                         TKVPromptIcon icon = TKVPromptIcon::Information) = 0;
    virtual TKVAnswer question(const QString &text, TKVButtons buttons = TKVButtons::YesNo,
                               const QString &title = {}, TKVPromptIcon icon = TKVPromptIcon::Question) = 0;
    virtual QString taskDialog(const TKVTaskDialog &dialog) = 0;
    // Returns the typed text, empty on cancel.
    virtual QString askPassword(const QString &caption, const QString &title, const QString &text) = 0;
    // The database password of a school: the prompt names the database.
    virtual QString askDatabasePassword(const QString &caption, const QString &title, const QString &database)
    {
        return askPassword(caption, title, database);
    }
    // An input box: one line of text, preset with value; empty on cancel.
    virtual QString askText(const QString &caption, const QString &prompt, const QString &value = {}) = 0;
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    // selectedFilter, when given: the filter shown first, and on return the one chosen.
    virtual QString saveFileName(const QString &caption, const QString &proposal, const QString &filter,
                                 QString *selectedFilter = nullptr) = 0;
    // A file the program writes for the user (PDF, archive, export, list): a
    // target on the program's own data is refused with a message and the save
    // dialog comes again. reading: the file the output is made from, if any.
    QString saveOutputFileName(const QString &caption, const QString &proposal, const QString &filter,
                               const QString &reading = {});
    virtual QString chooseFolder(const QString &caption, const QString &folder) = 0;
    virtual void showWaitInfo(const QString &text) = 0;
    virtual void hideWaitInfo() = 0;
    virtual void beep() = 0;
};

// The installed prompts; the console prompts until something else is installed.
TKVPrompts &KVPrompt();
// Installs new prompts and returns the previous ones.
std::unique_ptr<TKVPrompts> InstallPrompts(std::unique_ptr<TKVPrompts> prompts);

enum class TKVSaveChoice { Save, Discard, Stay };

// A question that guards typed work: "Ja" saves, "Nein" drops, "Abbrechen"
// (also Escape and the close box) returns to the window with nothing changed.
TKVSaveChoice AskToSave(const QString &question, const QString &title = {});

// Removes the simple markup of task dialogs for plain-text output.
QString PlainPromptText(const QString &markup);

// A message sentence with the system's reason in brackets: "Sentence. (reason)";
// without a reason, or with one that says the same, the sentence alone.
QString WithReason(const QString &sentence, const QString &reason);
