#pragma once
// Access to the fields of one student record without depending on the table
// that holds it. A reader gives no value (std::nullopt) for a field the
// record does not have; an empty field is a null or invalid QVariant.

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

using TKVFieldReader = std::function<std::optional<QVariant>(const QString &fieldName)>;
using TKVFieldWriter = std::function<void(const QString &fieldName, const QVariant &value)>;
