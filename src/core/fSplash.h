#pragma once
#include <QFrame>

// Shown while the program starts: borderless, on top, centred, white with a
// thin navy frame, the icon, the application title and "Programm wird gestartet....".
class TfrmSplash : public QFrame
{
    Q_OBJECT
public:
    explicit TfrmSplash(const QString &applicationTitle);
};
