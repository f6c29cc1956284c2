/*
 * Builds a program object and a data folder inside a temporary directory, creates the data module
 * on that program and installs it as the run's module. Open then writes the sample school there,
 * names it, sets the read-only flag and opens it. AddPupil and Count work directly on the
 * laufbahnempfehlung table of the opened school.
 */
#include "KVSampleSchoolFixture.h"

#include "KVScriptedPrompts.h"
#include "core/KVPaths.h"
#include "core/KVProg.h"
#include "model/Data.h"
#include "model/KVAktuell.h"

#include <QStandardPaths>

TKVSampleSchoolFixture::TKVSampleSchoolFixture()
{
    // Test mode moves QStandardPaths to test locations, so nothing reaches the user's real
    // settings.
    QStandardPaths::setTestModeEnabled(true);
    m_prog = std::make_unique<TKVProg>(JoinPath(m_dir.path(), QStringLiteral("laufbahnempfehlung")));
    m_prog->DataFolderOverride = JoinPath(m_dir.path(), QStringLiteral("Daten"));
    m_prog->SetDataFolder(m_prog->DataFolderOverride);
    m_data = std::make_unique<TdmData>(*m_prog);
    SetDataModule(m_data.get());
}

TKVSampleSchoolFixture::~TKVSampleSchoolFixture()
{
    m_data.reset();
}

bool TKVSampleSchoolFixture::Open(bool readOnly)
{
    TKVPromptScope prompts; // the notice about sample data, and the read-only one
    if (!m_data->CreateSampleSchool())
        return false;
    m_prog->DatabaseName = QStringLiteral("Musterschule");
    m_prog->ReadOnly = readOnly;
    KVAktuell().Klassen.clear(); // as at program start
    return m_data->OpenSchool();
}

void TKVSampleSchoolFixture::AddPupil(const QString &schoolYear, const QString &klasse, const QString &name)
{
    TKVTable &table = m_data->tbDaten();
    table.Insert();
    table.SetFieldValue(QStringLiteral("Schuljahr"), schoolYear);
    table.SetFieldValue(QStringLiteral("Klasse"), klasse);
    table.SetFieldValue(QStringLiteral("Name"), name);
    table.Post();
}

int TKVSampleSchoolFixture::Count(const QString &condition, const QVariantList &params) const
{
    // The condition is pasted into the SQL text as written; only its ?n placeholders take values
    // from params.
    return m_data->Database()
        .Value(QStringLiteral("SELECT COUNT(*) FROM laufbahnempfehlung WHERE ") + condition, params)
        .toInt();
}
