/*
 * Holds the form preview's document, switching between a merged template and an assessment list.
 * m_template, m_merge and m_list own the data, and m_document only points into one of them. Each
 * change of state therefore resets the owners and re-aims m_document in the same call. After
 * construction, m_document points at an empty list document, so Document() is never null.
 */
#include "forms/KVFormReport.h"

#include "core/KVPaths.h"
#include "document/KVDocument.h"
#include "document/KVDocumentIO.h"
#include "document/KVMerge.h"
#include "forms/Formulardaten.h"
#include "forms/KVAssessmentList.h"
#include "model/kvSchueler.h"

#include <QFileInfo>

// Members are initialised in declaration order, so m_resolver binds to m_record after the record
// has been moved in. m_document then takes the empty document owned by m_list.
TKVFormReport::TKVFormReport(TKVFieldReader record)
    : m_record(std::move(record))
    , m_resolver(std::make_unique<TKVFormFieldResolver>(m_record))
    , m_list(std::make_unique<KVDocument>())
    , m_document(m_list.get())
{
}

TKVFormReport::~TKVFormReport() = default;

bool TKVFormReport::LoadTemplate(const QString &fileName, const KVDocument *ownHeader)
{
    auto form = std::make_unique<KVDocument>();
    const bool read = KVDocumentIO::loadFile(fileName, *form);
    if (ownHeader)
        form->replaceFirstPageHeader(*ownHeader);
    // The merge is built on the form before the pointer moves into m_template. Moving a unique_ptr
    // leaves the KVDocument itself in place.
    m_merge = std::make_unique<KVSerialMerge>(*form);
    m_template = std::move(form);
    // The old list goes only now, and Merge() fills the current pupil at once. A file that was
    // read only in part is still merged and shown.
    m_list.reset();
    m_document = &Merge();
    return read;
}

void TKVFormReport::BuildAssessmentList(TKVTable &pupils, const QString &schoolYear)
{
    // The merge is released before the template it was built on.
    m_merge.reset();
    m_template.reset();
    m_list = ::BuildAssessmentList(pupils, schoolYear);
    m_document = m_list.get();
    // The stored marker choice is applied to the new list.
    m_document->setFieldMarkersVisible(m_markers);
}

KVDocument &TKVFormReport::Merge()
{
    // With no template loaded, the list or empty document is returned unchanged.
    if (!m_merge)
        return *m_document;
    // The report-card fields choose "Er/Sie" by this pupil's sex.
    KVSchueler().FillPupilFromRecord(m_record);
    m_document = &m_merge->merge(*m_resolver);
    m_document->setFieldMarkersVisible(m_markers);
    return *m_document;
}

void TKVFormReport::SetFieldMarkersVisible(bool visible)
{
    m_markers = visible;
    m_document->setFieldMarkersVisible(visible);
}

std::unique_ptr<KVDocument> ReadOwnFormHeader(bool ownFormHeader, const QString &headerFile)
{
    if (!ownFormHeader)
        return nullptr;
    auto header = std::make_unique<KVDocument>();
    if (!KVDocumentIO::loadFile(headerFile, *header))
        header->clear(); // an unreadable file gives an empty header, not half of one
    return header;
}

QString RecommendationFormFile(const QString &formsFolder)
{
    // When RealFileName finds no such file, the name as written is joined to the folder, so the
    // result is never empty.
    const QString name = QStringLiteral("F3b Deredozidivozidivevirev.stv");
    const QString real = RealFileName(JoinPath(formsFolder, name));
    return JoinPath(formsFolder, real.isEmpty() ? name : real);
}
