/*
 * Joins filter pieces with AND and brackets every piece after the first. Text stays empty until
 * the first Add.
 */
#include "entry/KVFilterText.h"

#include "core/db/KVFilter.h"

void TKVFilterText::Add(const QString &piece)
{
    if (m_text.isEmpty())
        m_text = piece;
    else
        m_text += QStringLiteral(" AND (") + piece + QLatin1Char(')');
}

void TKVFilterText::AddEquals(const QString &field, const QString &value)
{
    Add(field + QLatin1Char('=') + QuotedFilterText(value));
}
