#pragma once
// What the form editor inserts and offers as fields: the data fields of the
// picker (by source), form fields, and the names of the form fields a
// template already uses.

#include <QString>
#include <QStringList>

class KVDataFieldResolver;
class KVDocument;
class QTextCursor;

namespace KVEditorFields {

// "schule", "schueler", "zeugnis": the sources the data-field picker offers.
QStringList dataFieldSources();
// The names offered for a source, in the order of the picker; empty for another source.
QStringList dataFieldNames(const QString &source);
// Name "@" source, or "Feld" without a name.
QString dataFieldFullName(const QString &name, const QString &source);

// Inserts a data field at the cursor showing the resolver's text for it
// (its name where the resolver does not know it, or without a resolver) and
// leaves the cursor behind it. Only the new field is filled: the other
// fields of the template keep their texts.
void insertDataField(QTextCursor &cursor, const QString &fullName, KVDataFieldResolver *resolver);
// A form field named so, or "Feld" for an empty name.
void insertFormField(QTextCursor &cursor, const QString &name);

// The names of the fields of body, headers and footers in document order
// (repeats kept) that begin with "Text_", "Note_", "Fach_" or "Kurs_".
QStringList CollectFormFieldNames(const KVDocument &document);

} // namespace KVEditorFields
