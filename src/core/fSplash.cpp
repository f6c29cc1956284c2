/*
 * Builds a frameless, always-on-top splash frame with the program icon, the given title and a
 * start-up line. A style sheet gives it a white background and a navy border, and it is sized to
 * its content and centred on the primary screen. It has no parent, so the caller owns and deletes
 * it.
 */
#include "core/fSplash.h"

#include "core/widgets/KVProgramIcon.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmSplash::TfrmSplash(const QString &applicationTitle)
    : QFrame(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("frmSplash"));
    // The type selector matches this class through its Q_OBJECT meta-object; the labels are
    // painted white to match.
    setStyleSheet(QStringLiteral("TfrmSplash { background: white; border: 1px solid #000080; } QLabel { background: white; }"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 20, 32, 20);
    layout->setSpacing(18);
    auto *icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(64, 64));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(applicationTitle, this);
    title->setStyleSheet(QStringLiteral("font-family: Arial; font-size: 18px; font-weight: bold; color: #000080;"));
    auto *line = new QLabel(QStringLiteral("Programm wird gestartet...."), this);
    texts->addWidget(title);
    texts->addWidget(line);
    layout->addLayout(texts);
    // The size must be final before centring, because the move uses rect().
    adjustSize();
    // Without a primary screen the frame keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
