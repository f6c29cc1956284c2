#pragma once
// The text-module file (.tbs) shared by the maker's programs: a stream of
// tagged values — the header, a list of modules, the trailer "ENDE". Texts are
// Windows-1252; strings with bytes above 0x7F travel as UTF-8.

#include "textmodules/KVTextbaustein.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The first value of every text-module file.
QString TbsHeader();

QByteArray EncodeTbs(const std::vector<TKVTextbaustein> &modules);

// The modules of a file, or nothing when its header differs or it is damaged
// (unknown tag, a length beyond its end, missing trailer).
std::optional<std::vector<TKVTextbaustein>> DecodeTbs(const QByteArray &bytes);
