/*
 * Writes one PDF file for all pupils the filter leaves. Each record is filled in through a field
 * resolver bound to the record reader and passed to KVSerialPdf. The table is rewound afterwards,
 * the file is finished even after a stop, and the page count and error text are copied from
 * KVSerialPdf.
 */
#include "forms/KVFormPdf.h"

#include "core/KVProgress.h"
#include "core/db/KVTable.h"
#include "document/KVSerialPdf.h"
#include "forms/Formulardaten.h"
#include "model/kvSchueler.h"

TKVFormPdf::TKVFormPdf(const KVDocument &form)
    : m_form(form)
{
}

bool TKVFormPdf::Write(TKVTable &pupils, const TKVFieldReader &record, const QString &fileName,
                       const QString &producer, TKVProgress &progress)
{
    // The record count sizes both the progress range and KVSerialPdf. The loop ends early when add
    // returns false.
    const int count = pupils.RecordCount();
    progress.start(QString(), count);
    TKVFormFieldResolver resolver(record);
    KVSerialPdf pdf(m_form, fileName, producer, count, progress);
    bool going = true;
    for (pupils.First(); going && !pupils.Eof(); pupils.Next()) {
        // The report-card fields choose "Er/Sie" by this pupil's sex, not by
        // whoever was filled in last.
        KVSchueler().FillPupilFromRecord(record);
        going = pdf.add(resolver);
    }
    // The table is rewound before finish, so it stands on the first pupil whatever finish returns.
    pupils.First();
    const bool written = pdf.finish();
    progress.finish();
    m_pages = pdf.pageCount();
    m_error = pdf.errorString();
    return written;
}
