#pragma once
// The picture dialog of the editors: a picture file goes into the text at the
// cursor, or floats on the page the cursor is on.

#include <QString>

class KVDocumentEditor;

struct TfrmWPBild
{
    enum class Place { InText, OnPage };

    // Asks for the file (starting in folder); says so when it holds no picture.
    static bool Execute(KVDocumentEditor &editor, Place place, const QString &folder);
};
