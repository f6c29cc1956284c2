#pragma once
// The tool bar of the document editors: font, size, bold, italic, underline,
// strike-out, superscript, the four alignments, bullets and numbering, zoom,
// undo and redo. The lists show the font at the cursor.

#include <QToolBar>

class KVDocumentEditor;

class KVFormatBar : public QToolBar
{
    Q_OBJECT

public:
    KVFormatBar(KVDocumentEditor &editor, QWidget *parent = nullptr);

private:
    KVDocumentEditor *m_editor;
};
