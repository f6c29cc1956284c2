#include "core/KVSound.h"

#include <QGuiApplication>
#include <QHash>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

void PlaySignal(const QString &name, bool loop)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || QMediaDevices::audioOutputs().isEmpty())
        return;
    static QHash<QString, QSoundEffect *> effects;
    QSoundEffect *&effect = effects[name.toLower()];
    if (!effect) {
        effect = new QSoundEffect(qApp);
        effect->setSource(QUrl(QStringLiteral("qrc:/sounds/") + name.toLower() + QStringLiteral(".wav")));
    }
    effect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    effect->play();
}
