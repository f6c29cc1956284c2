#pragma once
// The school the import targets read into: the sample school in a temporary
// data folder, made once per process and emptied of pupils, so that every
// input starts from the same state. Files an input needs go into Scratch().

#include <QByteArray>
#include <QString>

class TdmData;

namespace KVFuzzSchool {
TdmData &Data();
// A file of the scratch folder (outside the data folder) holding the bytes.
QString ScratchFile(const QString &name, const QByteArray &bytes);
QString Scratch();
// Removes the pupils an input brought in.
void Empty();
}
