/*
 * Runs pdftotext with -layout, writing to standard output, and splits the text at form feeds into
 * one string per page with whitespace simplified; a failed start, a timeout or a non-zero exit
 * gives an empty list.
 */
#pragma once
// The text of a PDF's pages through pdftotext (poppler-utils), blanks simplified.

#include <QProcess>
#include <QString>
#include <QStringList>

inline QStringList PdfPageTexts(const QString &fileName)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    // A form feed after the last page leaves a blank final piece, which is not a page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString &page : pages)
        page = page.simplified();
    return pages;
}
