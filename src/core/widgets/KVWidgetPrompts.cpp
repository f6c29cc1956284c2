#include "core/widgets/KVWidgetPrompts.h"

#include "core/KVProg.h"
#include "core/fKVGetKennwort.h"
#include "core/fKVPasswordGet.h"
#include "core/widgets/KVProgramIcon.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString caption(const QString &title)
{
    if (!title.isEmpty())
        return title;
    return HasKVProg() ? KVProg().ProductName : QApplication::applicationName();
}

// A file dialog told to start in a folder that does not exist (a documents
// folder the user never made) opens in the folder it showed last, such as the
// program's forms folder. It starts in the nearest folder that exists instead.
QString ExistingStart(const QString &path, bool pathIsFolder)
{
    if (!QDir::isAbsolutePath(path) || QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    QString folder = pathIsFolder ? path : info.absolutePath();
    while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot())
        folder = QFileInfo(QDir::cleanPath(folder)).absolutePath();
    return pathIsFolder ? folder : QDir(folder).filePath(info.fileName());
}

QMessageBox::Icon boxIcon(TKVPromptIcon icon)
{
    switch (icon) {
    case TKVPromptIcon::Information: return QMessageBox::Information;
    case TKVPromptIcon::Warning:
    case TKVPromptIcon::Shield: return QMessageBox::Warning;
    case TKVPromptIcon::Error: return QMessageBox::Critical;
    case TKVPromptIcon::Question: return QMessageBox::Question;
    case TKVPromptIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Message texts of the program use CR or CR LF for line breaks.
QString plainLines(const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

// The window a prompt is centred over: the active one, else an open modal
// dialog, else the main window; without one a box opens in a corner of the
// screen. The splash window of the start stays on top and would hide a
// question (and keep the keyboard): it gives way to the first one.
QWidget *parentWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::SplashScreen && window->isVisible())
            window->close();
    }
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QMainWindow *>(window))
            return window;
    }
    return nullptr;
}

} // namespace

QString TaskDialogHtml(const QString &content)
{
    // The markup is already HTML; only line breaks of plain texts need mapping.
    QString html = content;
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>")).replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return html;
}

TKVWidgetPrompts::TKVWidgetPrompts() = default;

TKVWidgetPrompts::~TKVWidgetPrompts()
{
    hideWaitInfo();
}

void TKVWidgetPrompts::message(const QString &text, const QString &title, TKVPromptIcon icon)
{
    QMessageBox box(boxIcon(icon), caption(title), plainLines(text), QMessageBox::Ok, parentWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

TKVAnswer TKVWidgetPrompts::question(const QString &text, TKVButtons buttons, const QString &title, TKVPromptIcon icon)
{
    QMessageBox box(boxIcon(icon), caption(title), plainLines(text), QMessageBox::NoButton, parentWindow());
    box.setTextFormat(Qt::PlainText);
    QPushButton *ok = nullptr, *cancel = nullptr, *yes = nullptr, *no = nullptr;
    switch (buttons) {
    case TKVButtons::Ok:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        break;
    case TKVButtons::OkCancel:
        ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        break;
    case TKVButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
        break;
    case TKVButtons::YesNo:
        yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
        box.setEscapeButton(no);
        break;
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == ok)
        return TKVAnswer::Ok;
    if (clicked && clicked == yes)
        return TKVAnswer::Yes;
    if (clicked && clicked == no)
        return TKVAnswer::No;
    Q_UNUSED(cancel);
    return TKVAnswer::Cancel;
}

QString TKVWidgetPrompts::taskDialog(const TKVTaskDialog &dialog)
{
    if (dialog.beep)
        beep();
    QMessageBox box(parentWindow());
    box.setWindowTitle(caption(dialog.title));
    if (dialog.icon == TKVPromptIcon::Shield)
        box.setIconPixmap(box.style()->standardIcon(QStyle::SP_VistaShield).pixmap(48, 48));
    else
        box.setIcon(boxIcon(dialog.icon));
    box.setTextFormat(Qt::RichText);
    box.setText(QStringLiteral("<p style=\"font-size:large; color:#1f3a93\">") + dialog.instruction.toHtmlEscaped()
                + QStringLiteral("</p>"));
    if (!dialog.content.isEmpty())
        box.setInformativeText(TaskDialogHtml(dialog.content));
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    QList<QAbstractButton *> buttons;
    for (const QString &name : dialog.buttons) {
        buttons.append(box.addButton(name, QMessageBox::AcceptRole));
        // Escape and the close box mean "Abbrechen" or "Schließen" where the dialog offers it.
        if (name == QLatin1String("Abbrechen") || name == QStringLiteral("Schließen"))
            box.setEscapeButton(buttons.last());
    }
    if (dialog.defaultButton >= 0 && dialog.defaultButton < buttons.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons[dialog.defaultButton]));
    for (QLabel *label : box.findChildren<QLabel *>())
        label->setOpenExternalLinks(true);
    box.exec();
    const int chosen = buttons.indexOf(box.clickedButton());
    return chosen >= 0 ? dialog.buttons[chosen] : QString();
}

QString TKVWidgetPrompts::askPassword(const QString &, const QString &title, const QString &text)
{
    TfrmKVGetKennwort dialog(parentWindow());
    return dialog.Execute(title, text);
}

QString TKVWidgetPrompts::askDatabasePassword(const QString &caption, const QString &title, const QString &database)
{
    TfrmKVPasswordGet dialog(parentWindow());
    return dialog.Execute(caption, title, database);
}

QString TKVWidgetPrompts::askText(const QString &caption, const QString &prompt, const QString &value)
{
    QInputDialog dialog(parentWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Abbrechen"));
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

QString TKVWidgetPrompts::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parentWindow(), caption, ExistingStart(folder, true), filter);
}

QString TKVWidgetPrompts::saveFileName(const QString &caption, const QString &proposal, const QString &filter,
                                       QString *selectedFilter)
{
    return QFileDialog::getSaveFileName(parentWindow(), caption, ExistingStart(proposal, false), filter, selectedFilter);
}

QString TKVWidgetPrompts::chooseFolder(const QString &caption, const QString &folder)
{
    return QFileDialog::getExistingDirectory(parentWindow(), caption, ExistingStart(folder, true));
}

void TKVWidgetPrompts::showWaitInfo(const QString &text)
{
    if (!m_waitBox) {
        auto *box = new QFrame(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setFrameStyle(QFrame::Box | QFrame::Plain);
        box->setStyleSheet(QStringLiteral("QFrame { background: white; border: 1px solid #1f2a5a; } QLabel { border: none; }"));
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(24, 16, 24, 16);
        auto *heading = new QLabel(QStringLiteral("Bitte warten!"), box);
        heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; border: none;"));
        heading->setAlignment(Qt::AlignCenter);
        auto *label = new QLabel(box);
        label->setObjectName(QStringLiteral("waitText"));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(heading);
        layout->addWidget(label);
        box->setMinimumWidth(300);
        m_waitBox = box;
    }
    m_waitBox->findChild<QLabel *>(QStringLiteral("waitText"))->setText(text);
    m_waitBox->adjustSize();
    if (QWidget *window = parentWindow())
        m_waitBox->move(window->geometry().center() - m_waitBox->rect().center());
    m_waitBox->show();
    m_waitBox->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TKVWidgetPrompts::hideWaitInfo()
{
    if (m_waitBox)
        m_waitBox->close();
}

void TKVWidgetPrompts::beep()
{
    QApplication::beep();
}
