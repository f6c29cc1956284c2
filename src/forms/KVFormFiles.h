#pragma once
// Saving templates and letterheads, and where the school keeps its own
// versions of delivered templates: the forms folder gets the delivered
// templates back at every start, so a changed one that keeps its delivered
// name is also kept in the folder "Eigene Vorlagen" of the school.

#include "document/KVDocumentIO.h"

#include <QString>

class KVDocument;

namespace KVFormFiles {

// Writes the document (temporary file, then renamed over the old one); a
// failure is shown to the user with its reason.
bool save(const KVDocument &document, const QString &fileName, KVDocumentFormat format);

// A template of that file name (without folder) comes with the program.
bool isDeliveredTemplate(const QString &fileName);
QString ownTemplatesFolder(const QString &schoolFolder);

// Saving into the forms folder under a delivered template's name keeps a
// copy in the school's own templates; empty when no copy is needed.
QString ownCopyFor(const QString &fileName, const QString &formsFolder, const QString &schoolFolder);

} // namespace KVFormFiles
