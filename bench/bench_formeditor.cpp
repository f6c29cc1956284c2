// The form editor: opening F3b (window built, template read and shown), a
// keystroke in a document of twenty pages until it is painted again, and
// undoing 1 000 steps.
// Targets: opening under 200 ms, a keystroke under 16 ms (one frame), 1 000
// undo steps under 1 s.

#include "document/KVDocument.h"
#include "document/widgets/KVDocumentEditor.h"
#include "forms/fKVWPFormularEdit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double openF3b()
{
    QList<double> runs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        TfrmKVWPFormularEdit editor(QDir::tempPath(), {}, nullptr);
        editor.resize(1200, 800);
        editor.LoadForm(QStringLiteral(":/forms/F3b Deredozidivozidivevirev.stv"));
        editor.show();
        editor.repaint();
        QApplication::processEvents();
        runs.append(timer.nsecsElapsed() / 1e6);
    }
    return median(runs);
}

// About twenty pages of paragraphs.
void fillPages(KVDocument &document)
{
    QTextCursor cursor(document.body());
    const QString sentence = QStringLiteral("Die Klassenkonferenz hat nach eingehender Beratung beschlossen, "
                                            "was in diesem Absatz über die Schülerin steht. ");
    for (int paragraph = 0; paragraph < 340; ++paragraph) {
        cursor.insertText(sentence + sentence + sentence);
        cursor.insertBlock();
    }
}

struct Keystrokes
{
    double median;
    double worst;
    int pages;
};

Keystrokes typeInLongDocument()
{
    KVDocument document;
    fillPages(document);
    KVDocumentEditor editor;
    editor.resize(1100, 750);
    editor.setDocument(&document);
    editor.setZoom(100);
    editor.show();
    QApplication::processEvents();
    QTextCursor middle(document.body()->findBlockByNumber(170));
    editor.setTextCursor(middle);
    editor.ensureCursorVisible();
    editor.repaint();
    QList<double> strokes;
    for (int key = 0; key < 60; ++key) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&editor, &press);
        editor.viewport()->repaint();
        strokes.append(timer.nsecsElapsed() / 1e6);
    }
    return {median(strokes), *std::max_element(strokes.begin(), strokes.end()), editor.pageCount()};
}

struct Undo
{
    double milliseconds;
    int steps;
};

Undo undoThousandSteps()
{
    KVDocument document;
    QTextCursor(document.body()).insertText(QStringLiteral("Anfang"));
    KVDocumentEditor editor;
    editor.resize(1100, 750);
    editor.setDocument(&document);
    editor.show();
    QApplication::processEvents();
    QTextCursor cursor(document.body());
    for (int step = 0; step < 1000; ++step) {
        cursor.setPosition(0); // never next to the last insertion, so no two steps merge
        cursor.insertText(QStringLiteral("x"));
    }
    const int steps = document.body()->availableUndoSteps();
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < 1000; ++step)
        editor.undo();
    editor.viewport()->repaint();
    const double elapsed = timer.nsecsElapsed() / 1e6;
    return {document.body()->toPlainText() == QLatin1String("Anfang") ? elapsed : -1, steps};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const double open = openF3b();
    const Keystrokes keys = typeInLongDocument();
    const Undo undo = undoThousandSteps();
    std::printf("open F3b:            %7.1f ms (median of 5)\n", open);
    std::printf("keystroke, %2d pages: %7.2f ms median, %.2f ms worst (60 keys)\n", keys.pages, keys.median, keys.worst);
    std::printf("undo of %4d steps:  %7.1f ms\n", undo.steps, undo.milliseconds);
    const bool ok = open < 200 && keys.median < 16 && keys.pages >= 20 && undo.steps == 1000 && undo.milliseconds >= 0
                    && undo.milliseconds < 1000;
    std::printf("%s (targets: open under 200 ms, keystroke under 16 ms, 1000 undo steps under 1000 ms)\n",
                ok ? "OK" : "MISSED");
    return ok ? 0 : 1;
}
