#pragma once
// Sizes and draws the inline objects of a KVTextDocument: field markers
// ("[" and "]", bold red on silver, only on screen and only when shown),
// text fields with their value of the moment, and check boxes.

#include <QObject>
#include <QTextObjectInterface>

class KVTextDocument;
struct KVRenderState;

class KVTextObjects : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // Registers a handler, owned by the text, for the program's object types.
    static void install(KVTextDocument &text);

    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    explicit KVTextObjects(KVTextDocument &text);
    const KVRenderState &state() const;
    bool markerShown(const QTextFormat &format) const;
    QString fieldText(const QTextFormat &format) const;

    KVTextDocument &m_text;
};
