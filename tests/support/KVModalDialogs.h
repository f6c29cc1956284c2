#pragma once
// Driving modal dialogs in tests: the steps run once the dialog is shown.
// Also finding a dialog's controls by name.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

// Closes a window; when it stays open because a save question went
// unanswered (unanswered questions get "Abbrechen"), it is closed without one.
inline void closeWithoutQuestion(QDialog *window)
{
    window->reject();
    if (window->isVisible())
        window->done(QDialog::Rejected);
}

// Runs `user` on the dialog once it is shown modally. A check that fails
// inside closes the dialog, so that the test ends instead of waiting.
inline void WhenShown(const std::function<void(QDialog *)> &user)
{
    QTimer::singleShot(0, [user] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Events may be processed before the dialog opens: wait for it.
            WhenShown(user);
            return;
        }
        user(dialog);
        if (QTest::currentTestFailed())
            closeWithoutQuestion(dialog);
    });
}

// Runs a dialog's Execute with the user's steps, then OK unless they closed
// it; Execute's result.
template<typename Execute>
bool RunDialog(Execute execute, const std::function<void(QDialog *)> &user)
{
    WhenShown([user](QDialog *dialog) {
        user(dialog);
        if (dialog->isVisible())
            dialog->accept();
    });
    return execute();
}

// Runs `user` in the window that `execute` shows modally, once the window is
// active; the window is closed afterwards when `user` left it open.
inline void RunInWindow(const std::function<void()> &execute, const std::function<void(QDialog *)> &user)
{
    WhenShown([user](QDialog *window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        user(window);
        if (window->isVisible())
            closeWithoutQuestion(window);
    });
    execute();
}

// A named control of a window; a warning names it when it is missing.
template<typename T>
T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}
