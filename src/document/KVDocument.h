#pragma once
// A word-processing document: sections with page setup, body, headers and
// footers; named styles; document variables; pictures; the default font and
// tab stop. Templates (.stv), documents (.stt) and the rich texts of the pupil
// fields are all KVDocuments.

#include "document/KVPictureStore.h"
#include "document/KVRenderState.h"
#include "document/KVSection.h"
#include "document/KVStyle.h"

#include <QFont>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

class QTextCursor;

class KVDocument
{
public:
    KVDocument();
    ~KVDocument();
    KVDocument(const KVDocument &) = delete;
    KVDocument &operator=(const KVDocument &) = delete;

    std::unique_ptr<KVDocument> clone() const;
    // Back to one empty section with the default page setup, font and tab
    // stop; the file name stays.
    void clear();

    int sectionCount() const { return int(m_sections.size()); }
    KVSection &section(int index) const { return *m_sections.at(size_t(index)); }
    KVTextDocument *body() const { return section(0).body(); }
    // A section break: the new section starts on a new page with its own setup.
    KVSection &appendSection(const KVPageSetup &setup);
    // Appends the sections of another document behind this one's.
    void appendSections(const KVDocument &other);
    // Every text of every section in document order.
    QList<KVTextDocument *> texts() const;

    // Document variables: an absent name reads as empty text, writing empty text removes it.
    QString ReadDocumentVariable(const QString &name) const { return m_variables.value(name); }
    void WriteDocumentVariable(const QString &name, const QString &value);
    const QMap<QString, QString> &documentVariables() const { return m_variables; }

    QFont defaultFont() const { return m_defaultFont; }
    void setDefaultFont(const QFont &font);
    int defaultTabStop() const { return m_defaultTabStop; }
    void setDefaultTabStop(int twips);
    bool widowOrphanControl() const { return m_widowOrphanControl; }
    void setWidowOrphanControl(bool on) { m_widowOrphanControl = on; }

    const QList<KVStyle> &styles() const { return m_styles; }
    const KVStyle *style(const QString &name) const;
    // Adds the style or replaces the one of the same name.
    void setStyle(const KVStyle &style);
    // Formats the paragraphs or characters of the cursor's selection with a style.
    bool applyStyle(QTextCursor &cursor, const QString &name) const;
    // Formats everything that carries the style with it again, after it changed.
    void restyle(const QString &name);

    KVPictureStore &pictures() { return m_pictures; }
    const KVPictureStore &pictures() const { return m_pictures; }
    // Inserts a picture into the text at the cursor, size in twips (empty: the picture's own size).
    bool insertPicture(QTextCursor &cursor, const QByteArray &data, const QSizeF &size = {});

    // The school's own letterhead: the body of the given document becomes the
    // header of the first page; later pages keep their headers.
    void replaceFirstPageHeader(const KVDocument &letterhead);

    // The words of all bodies, for the text field "WORTZAHL".
    int wordCount() const;

    QString fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    bool fieldMarkersVisible() const { return m_renderState.fieldMarkersVisible; }
    void setFieldMarkersVisible(bool visible);
    // Read by the text objects while the document is laid out and painted.
    KVRenderState &renderState() { return m_renderState; }

private:
    void applyDefaults(KVTextDocument &text) const;
    void takePictures(const KVDocument &other);
    friend class KVTextDocument;

    std::vector<std::unique_ptr<KVSection>> m_sections;
    QMap<QString, QString> m_variables;
    QList<KVStyle> m_styles;
    KVPictureStore m_pictures;
    QFont m_defaultFont;
    int m_defaultTabStop = 0;
    bool m_widowOrphanControl = true;
    QString m_fileName;
    KVRenderState m_renderState;
};
