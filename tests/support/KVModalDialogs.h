#pragma once
// Driving modal dialogs in tests: the steps run once the dialog is shown.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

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
            dialog->reject();
    });
}
