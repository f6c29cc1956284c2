#include "textmodules/KVTBQuickEntry.h"

QString ConvertBracketPlaceholders(QString text)
{
    return text.replace(QStringLiteral("[Vorname]"), QStringLiteral("<Schülervorname>"))
        .replace(QStringLiteral("[Nachname]"), QStringLiteral("<Schülername>"))
        .replace(QStringLiteral("[Name]"), QStringLiteral("<Schülername>"))
        .replace(QStringLiteral("[Folgeklasse]"), QStringLiteral("<SchülerNeueStufe>"))
        .replace(QStringLiteral("[Wiederbeginn]"), QStringLiteral("<Konferenzdatum>"))
        .replace(QLatin1Char('['), QLatin1Char('<'))
        .replace(QLatin1Char(']'), QLatin1Char('>'));
}

QList<QStringList> ParseTabSeparatedRows(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    bool cellStart = true;
    const auto endCell = [&] {
        row.append(cell);
        cell.clear();
        cellStart = true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                    cell.append(text[++i]);
                else
                    quoted = false;
            } else if (c == QLatin1Char('\n')) {
                // Line breaks inside a cell take the form of module texts.
                cell.append(QStringLiteral("\r\n"));
            } else if (c != QLatin1Char('\r')) {
                cell.append(c);
            }
            continue;
        }
        if (cellStart && c == QLatin1Char('"')) {
            quoted = true;
            cellStart = false;
        } else if (c == QLatin1Char('\t')) {
            endCell();
        } else if (c == QLatin1Char('\n')) {
            endCell();
            rows.append(row);
            row.clear();
        } else if (c != QLatin1Char('\r')) {
            cell.append(c);
            cellStart = false;
        }
    }
    // The line end after the last row is usual but not certain.
    if (!cell.isEmpty() || !row.isEmpty() || !cellStart) {
        endCell();
        rows.append(row);
    }
    return rows;
}
