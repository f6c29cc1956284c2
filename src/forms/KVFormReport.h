#pragma once
// The document of the form preview: a template filled for the current pupil
// of the student table, or the assessment list. The template is read once;
// every merge starts from its fields again (KVSerialMerge), so nothing of the
// pupil shown before remains. With the school's own form header the header of
// the first page is replaced before anything is filled or printed.
//
//   TKVFormReport report(dmData().CurrentRecordReader());
//   report.LoadTemplate(file, ownHeader.get());
//   view.setDocument(&report.Merge());   // again after every move of the table

#include "model/KVFieldAccess.h"

#include <QString>

#include <memory>

class KVDocument;
class KVSerialMerge;
class TKVFormFieldResolver;
class TKVTable;

class TKVFormReport
{
public:
    explicit TKVFormReport(TKVFieldReader record);
    ~TKVFormReport();
    TKVFormReport(const TKVFormReport &) = delete;
    TKVFormReport &operator=(const TKVFormReport &) = delete;

    // False when the file could not be read; what could be read stays loaded.
    // ownHeader: the body of this document becomes the first page's header.
    bool LoadTemplate(const QString &fileName, const KVDocument *ownHeader);
    // The assessment list of the table's pupils replaces the document.
    void BuildAssessmentList(TKVTable &pupils, const QString &schoolYear);

    // Fills the template for the current record; the list stays as it is.
    KVDocument &Merge();
    // The document shown: the filled template, the list, or an empty document.
    KVDocument &Document() { return *m_document; }
    // The template with the own header, unfilled; nullptr for the list.
    const KVDocument *Template() const { return m_template.get(); }
    bool IsList() const { return !m_template && m_list; }
    // Field markers show on screen only; they stay as set through later merges.
    void SetFieldMarkersVisible(bool visible);
    bool FieldMarkersVisible() const { return m_markers; }
    const TKVFieldReader &Record() const { return m_record; }

private:
    TKVFieldReader m_record;
    std::unique_ptr<TKVFormFieldResolver> m_resolver;
    std::unique_ptr<KVDocument> m_template;
    std::unique_ptr<KVSerialMerge> m_merge;
    std::unique_ptr<KVDocument> m_list; // the list, or the empty document before anything is loaded
    KVDocument *m_document = nullptr;
    bool m_markers = false;
};

// The school's own form header when the program setting asks for it: the
// header file's document, empty when the file is missing or unreadable;
// nullptr when the setting is off.
std::unique_ptr<KVDocument> ReadOwnFormHeader(bool ownFormHeader, const QString &headerFile);

// The delivered recommendation form in the forms folder.
QString RecommendationFormFile(const QString &formsFolder);
