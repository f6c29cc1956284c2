#pragma once
// The sample school "Musterschule" (60 pupils of 2003/2004: 20 in 4a, 21 in
// 4b, 19 in 4c), opened in a temporary data folder as the data module of the
// run, with a few helpers to add pupils and to look at the stored rows.

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

class TKVProg;
class TdmData;

class TKVSampleSchoolFixture
{
public:
    TKVSampleSchoolFixture();
    ~TKVSampleSchoolFixture();

    // Opens the school (its notice is answered); false on failure.
    bool Open(bool readOnly = false);
    TKVProg &prog() { return *m_prog; }
    TdmData &data() { return *m_data; }

    void AddPupil(const QString &schoolYear, const QString &klasse, const QString &name);
    // The number of stored pupils that meet an SQL condition.
    int Count(const QString &condition, const QVariantList &params = {}) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TKVProg> m_prog;
    std::unique_ptr<TdmData> m_data;
};
