#include "lists/KVDefaultPrinter.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <winspool.h>

bool MakeDefaultPrinter(const QString &printerName)
{
    // The system refuses a name that is not installed.
    if (!SetDefaultPrinterW(reinterpret_cast<LPCWSTR>(printerName.utf16())))
        return false;
    // Running programs hear of the change as the system's own dialogs announce it.
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"windows"), SMTO_NORMAL, 1000,
                        nullptr);
    return true;
}
#else
bool MakeDefaultPrinter(const QString &)
{
    return false;
}
#endif
