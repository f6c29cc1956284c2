/*
 * Asks for a picture file, reads it whole and passes the bytes either to the editor as a picture
 * on the page or to the document to go into the text at the cursor. False means no document, a
 * read-only editor, a cancelled choice, an unopenable file, or bytes that were not accepted; only
 * the last case shows a message.
 */
#include "document/fWPBild.h"

#include "core/KVPrompt.h"
#include "document/KVDocument.h"
#include "document/widgets/KVDocumentEditor.h"

#include <QFile>
#include <QTextCursor>

bool TfrmWPBild::Execute(KVDocumentEditor &editor, Place place, const QString &folder)
{
    if (!editor.document() || editor.isReadOnly())
        return false;
    const QString fileName = KVPrompt().openFileName(QStringLiteral("Bild einfügen"), folder,
                                                     QStringLiteral("Bilder (*.bmp *.jpg *.jpeg *.png)"));
    QFile file(fileName);
    // Cancel gives an empty name. That, like a file that cannot be opened, returns false without a
    // message.
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    bool inserted = false;
    if (place == Place::OnPage) {
        inserted = editor.insertPagePicture(data);
    } else {
        QTextCursor cursor = editor.textCursor();
        inserted = editor.document()->insertPicture(cursor, data);
        // The copy of the cursor is written back so that the editor's cursor reflects what
        // insertPicture did with it.
        editor.setTextCursor(cursor);
    }
    if (!inserted)
        KVPrompt().message(QStringLiteral("Die Datei ") + fileName + QStringLiteral(" ist kein lesbares Bild."));
    return inserted;
}
