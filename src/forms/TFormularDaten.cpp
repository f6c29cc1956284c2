#include "forms/TFormularDaten.h"

int TFormularDaten::Add(const QString &name, const QString &value)
{
    m_fields.append({name, value});
    return int(m_fields.size()) - 1;
}

QString TFormularDaten::ValueOf(const QString &name) const
{
    for (const TFormularDatenfeld &field : m_fields)
        if (field.Name == name)
            return field.Value;
    return QString();
}
