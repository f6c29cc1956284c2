#include "textmodules/KVTBExpansion.h"

#include "textmodules/KVTextbau.h"

namespace {

TKVPlaceholderExpansion &installedExpansion()
{
    static TKVPlaceholderExpansion expansion;
    return expansion;
}

} // namespace

void InstallPlaceholderExpansion(TKVPlaceholderExpansion expansion)
{
    installedExpansion() = std::move(expansion);
}

QString ExpandPlaceholders(const QString &text)
{
    const TKVPlaceholderExpansion &expansion = installedExpansion();
    return expansion ? expansion(text) : text;
}

QString ExpandCodes(const TKVTextbausteine &collection, const QString &expression)
{
    return ExpandPlaceholders(collection.TextsOfCodes(expression));
}
