#pragma once
// Per-user settings as an INI-like store: sections and text values. The
// installed variant keeps them in the user's settings (the registry on
// Windows), the USB-stick variant in the program INI file.

#include "core/KVIniFile.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QSettings;

class TKVSettingsStore
{
public:
    virtual ~TKVSettingsStore() = default;
    virtual QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const = 0;
    virtual void WriteString(const QString &section, const QString &key, const QString &value) = 0;
    // Writes what was changed; false when the store could not be written.
    virtual bool Flush() = 0;

    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    void WriteBool(const QString &section, const QString &key, bool value);
    void WriteInteger(const QString &section, const QString &key, int value);
};

// The user's settings below "Software\Kavel Software\" + product name.
class TKVUserSettings : public TKVSettingsStore
{
public:
    explicit TKVUserSettings(const QString &productName);
    ~TKVUserSettings() override;

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const override;
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    bool Flush() override;

    QByteArray ReadBinary(const QString &section, const QString &key) const;
    void WriteBinary(const QString &section, const QString &key, const QByteArray &value);

private:
    std::unique_ptr<QSettings> m_settings;
};

class TKVIniSettings : public TKVSettingsStore
{
public:
    explicit TKVIniSettings(const QString &fileName);

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const override;
    void WriteString(const QString &section, const QString &key, const QString &value) override;
    bool Flush() override;

private:
    TKVIniFile m_ini;
};
