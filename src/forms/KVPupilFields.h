#pragma once
// The data fields of the group "schueler": any column of the student record
// by its name, plus the composed address and salutation texts of the pupil
// and the guardians.

#include "forms/KVRecordText.h"

class TKVPupilFields
{
public:
    explicit TKVPupilFields(const TKVRecordText &record);

    // No text for a name that is neither composed nor a column: the field keeps its own.
    std::optional<QString> Text(const QString &name) const;

private:
    QString pupilName() const;
    QString postalAddress() const;
    QString guardiansAddress() const;
    QString guardiansSalutation() const;
    QString guardiansNames() const;

    const TKVRecordText &m_record;
};
