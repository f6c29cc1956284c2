#include "core/KVSettingsStore.h"

#include <QSettings>

bool TKVSettingsStore::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

int TKVSettingsStore::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = ReadString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

void TKVSettingsStore::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TKVSettingsStore::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

TKVUserSettings::TKVUserSettings(const QString &productName)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Kavel Software"), productName))
{
}

TKVUserSettings::~TKVUserSettings() = default;

QString TKVUserSettings::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QVariant value = m_settings->value(section + QLatin1Char('/') + key);
    return value.isValid() ? value.toString() : defaultValue;
}

void TKVUserSettings::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_settings->setValue(section + QLatin1Char('/') + key, value);
}

bool TKVUserSettings::Flush()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QByteArray TKVUserSettings::ReadBinary(const QString &section, const QString &key) const
{
    return m_settings->value(section + QLatin1Char('/') + key).toByteArray();
}

void TKVUserSettings::WriteBinary(const QString &section, const QString &key, const QByteArray &value)
{
    m_settings->setValue(section + QLatin1Char('/') + key, value);
}

TKVIniSettings::TKVIniSettings(const QString &fileName)
    : m_ini(fileName)
{
}

QString TKVIniSettings::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return m_ini.ReadString(section, key, defaultValue);
}

void TKVIniSettings::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_ini.WriteString(section, key, value);
}

bool TKVIniSettings::Flush()
{
    return m_ini.UpdateFile();
}
