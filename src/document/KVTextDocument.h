#pragma once
// One text of a KVDocument (a body, header or footer). It is laid out in twips
// on a 1440-dpi device, draws the program's text objects and takes its
// pictures from the owning document's picture store.

#include <QTextDocument>

#include <memory>

class KVDocument;

class KVTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit KVTextDocument(KVDocument &owner);

    KVDocument &owner() const { return m_owner; }
    // A copy of another text, formats and objects included, for this text's owner.
    void copyFrom(const QTextDocument &source);
    // Lays the text out at the given width (twips) and returns its height.
    qreal layOut(qreal width);
    // Forces a new layout, for example when marker widths or page numbers change.
    void invalidateLayout();

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    void keepGlyphs(int from, int removed, int added);

    KVDocument &m_owner;
};
