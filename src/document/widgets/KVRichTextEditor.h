#pragma once
// An editor for rich texts without pages (the assessment text, notes): a tool
// bar with font, size, bold, italic, underline, superscript, the four
// alignments, zoom and undo above the text. It reads the native format, RTF
// or plain text and writes the native format.
//
// The text is edited in screen pixels; zooming changes the resolution the
// text is laid out for, so the content itself never changes by zooming.
//
// With a spell checker set, misspelt words are marked while typing and the
// context menu offers suggestions, the checker's dialogs and the edit commands.

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

class KVDocument;
class KVSpellChecker;
class KVSpellHighlighter;
class QAction;
class QMenu;
class QComboBox;
class QFontComboBox;
class QImage;
class QTextCharFormat;
class QTextEdit;
class QToolBar;

class KVRichTextEditor : public QWidget
{
    Q_OBJECT

public:
    explicit KVRichTextEditor(QWidget *parent = nullptr);
    ~KVRichTextEditor() override;

    // False when the stored text cannot be read; the editor is empty then.
    bool setContent(const QString &stored);
    QString content() const;
    void clear();

    // Inserts text at the cursor in its current formatting: CR LF starts a
    // paragraph, LF a new line. For the text-module pickers.
    void insertText(const QString &text);

    bool isModified() const;
    void setModified(bool modified);

    int zoom() const { return m_zoom; }
    // A fixed zoom; ends zooming to the width.
    void setZoom(int percent);
    // The zoom follows the editor's width so that the text width just fits.
    void setZoomToWidth(bool on);
    // The width the text wraps at, in twips (17 cm unless told otherwise).
    void setTextWidth(int twips);
    void setReadOnly(bool readOnly);
    // Every text shown from now on gets this default tab stop (0: its own).
    void setDefaultTabStop(int twips);
    // Paragraph ends show as ¶.
    void setParagraphMarksVisible(bool visible);

    // The checker is not owned and may be shared by several editors; nullptr
    // ends spell checking and brings back the plain context menu.
    void setSpellChecker(KVSpellChecker *checker);
    KVSpellChecker *spellChecker() const;

    QTextEdit *textEdit() const { return m_edit; }

signals:
    void modificationChanged(bool modified);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar();
    void fitZoomToWidth();
    void applyLayoutResolution();
    void mergeFormat(const QTextCharFormat &format);
    void showFormat(const QTextCharFormat &format);
    void showAlignment();
    void showContextMenu(const QPoint &position);
    void addSpellingEntries(QMenu &menu, const QPoint &position);
    void addEditEntries(QMenu &menu);

    QToolBar *m_toolBar = nullptr;
    QTextEdit *m_edit = nullptr;
    QFontComboBox *m_font = nullptr;
    QComboBox *m_size = nullptr;
    QAction *m_bold = nullptr;
    QAction *m_italic = nullptr;
    QAction *m_underline = nullptr;
    QAction *m_superscript = nullptr;
    QList<QAction *> m_alignments;
    std::unique_ptr<QImage> m_layoutDevice;
    std::unique_ptr<KVDocument> m_source; // settings and pictures of the loaded text
    QPointer<KVSpellChecker> m_spellChecker;
    QPointer<KVSpellHighlighter> m_highlighter; // a child of the text document
    int m_zoom = 100;
    bool m_zoomToWidth = false;
    int m_textWidth = 9638; // 17 cm
    int m_defaultTabStop = 0;
};
