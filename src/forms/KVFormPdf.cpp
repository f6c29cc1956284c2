#include "forms/KVFormPdf.h"

#include "core/KVProgress.h"
#include "core/db/KVTable.h"
#include "document/KVPdfExport.h"
#include "forms/Formulardaten.h"
#include "model/kvSchueler.h"

TKVFormPdf::TKVFormPdf(const KVDocument &form)
    : m_merge(form)
{
}

bool TKVFormPdf::Write(TKVTable &pupils, const TKVFieldReader &record, const QString &fileName,
                       const QString &producer, TKVProgress &progress)
{
    m_pages = 0;
    m_error.clear();
    KVPdfExport pdf(fileName, producer);
    TKVFormFieldResolver resolver(record);
    progress.start(QString(), pupils.RecordCount());
    int done = 0;
    bool going = true;
    for (pupils.First(); going && !pupils.Eof(); pupils.Next()) {
        // The report-card fields choose "Er/Sie" by this pupil's sex, not by
        // whoever was filled in last.
        KVSchueler().FillPupilFromRecord(record);
        going = pdf.addDocument(m_merge.merge(resolver)) && progress.step(++done);
    }
    progress.finish();
    pupils.First();
    const bool written = going && pdf.finish();
    m_pages = pdf.pageCount();
    m_error = pdf.errorString();
    return written;
}
