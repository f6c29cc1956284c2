#pragma once
// The data fields of the group "laufbahnempfehlung": the stages of the
// recommendation from the student record, the procedure dates and receiving
// schools of the school's settings, and the sentences of the recommendation form.

#include "forms/KVRecordText.h"

struct TAktuell;
class TKVSchule;

class TKVRecommendationFields
{
public:
    TKVRecommendationFields(const TKVRecordText &record, const TAktuell &settings, const TKVSchule &school);

    // No text for a name that is not one of them: the field keeps its own.
    std::optional<QString> Text(const QString &name) const;

private:
    QString recordDate(const QString &column) const;
    QString appointmentTime() const;
    QString receivingSchools() const;
    QString standardSchool() const;

    const TKVRecordText &m_record;
    const TAktuell &m_settings;
    const TKVSchule &m_school;
};
