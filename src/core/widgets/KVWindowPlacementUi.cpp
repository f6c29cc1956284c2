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
    bool maximized = false;
    if (!prog.Portable) {
        TKVWindowPlacement placement;
        if (placement.fromBytes(TKVUserSettings(prog.ProductName).ReadBinary(kAnsicht, window.objectName()))) {
            window.setGeometry(placement.normal);
            maximized = placement.maximized;
        }
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(PullOntoScreen(window.geometry(), screen->availableSize()));
    if (maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}
