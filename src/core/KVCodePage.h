#pragma once
// Conversion at the file boundary: files of the Windows world are Windows-1252
// (INI files, text modules, dBase ANSI) or code page 850 (dBase OEM).

#include <QByteArray>
#include <QString>

enum class TKVCodePage { Windows1252, Oem850 };

QString DecodeText(const QByteArray &bytes, TKVCodePage page = TKVCodePage::Windows1252);
// Characters the code page cannot hold become "?".
QByteArray EncodeText(const QString &text, TKVCodePage page = TKVCodePage::Windows1252);
