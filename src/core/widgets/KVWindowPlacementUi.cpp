#include "core/widgets/KVWindowPlacementUi.h"

#include "core/KVProg.h"
#include "core/KVSettingsStore.h"
#include "core/KVWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
const QString kAnsicht = QStringLiteral("Ansicht");
}

void SaveWindowPlacement(const QWidget &window, const TKVProg &prog)
{
    if (prog.Portable)
        return;
    TKVWindowPlacement placement;
    placement.maximized = window.isMaximized();
    placement.normal = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    TKVUserSettings settings(prog.ProductName);
    settings.WriteBinary(kAnsicht, window.objectName(), placement.toBytes());
    settings.Flush();
}

void RestoreWindowPlacement(QWidget &window, const TKVProg &prog)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    TKVWindowPlacement placement;
    if (prog.Portable || !placement.fromBytes(TKVUserSettings(prog.ProductName).ReadBinary(kAnsicht, window.objectName()))) {
        // Nothing stored: the window system places the window (a position set here
        // is the client area's, which would push the title bar off the screen).
        if (screen)
            window.resize(window.size().boundedTo(screen->availableSize()));
        return;
    }
    window.setGeometry(screen ? PullOntoScreen(placement.normal, screen->availableSize()) : placement.normal);
    if (placement.maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}
