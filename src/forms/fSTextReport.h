#pragma once
// The form preview "DozerEVAD": a template filled for the current pupil of
// the student table, or the assessment list, shown page by page. It follows
// the table: every move fills the form for the pupil then current. From here
// the form is printed or written as PDF (TfrmSTextReportPrint).

#include <QDialog>

#include <memory>

class KVDocument;
class KVPageView;
class QLabel;
class QPushButton;
class QToolButton;
class TdmData;
class TKVFormReport;
class TKVProg;

class TfrmSTextReport : public QDialog
{
    Q_OBJECT
public:
    TfrmSTextReport(TdmData &data, TKVProg &prog, QWidget *parent = nullptr);
    ~TfrmSTextReport() override;

    // A template that exists is loaded and filled; the list name
    // "Gutachtenliste" builds the assessment list. In list mode the pupil
    // navigation is hidden.
    void Open(const QString &templatePath, bool listMode, const QString &listName);

    TKVFormReport &Report() { return *m_report; }
    KVPageView *PageView() const { return m_view; }

private:
    QWidget *createTopPanel();
    void createStatusBar(QLayout *layout);
    // Label, fill, pages and navigation for the table's current record.
    void showCurrentPupil();
    void showDocument();
    void updateNavigation();
    void updateStatus();
    void toggleFieldMarkers();
    void print();

    TdmData &m_data;
    TKVProg &m_prog;
    std::unique_ptr<KVDocument> m_ownHeader;
    std::unique_ptr<TKVFormReport> m_report;
    bool m_listMode = false;
    bool m_busy = false; // the table moves for a print run: the pages stay as they are

    QWidget *pnOben = nullptr;
    QPushButton *btDrucken = nullptr;
    QToolButton *btVorheriger = nullptr;
    QToolButton *btNaechster = nullptr;
    QLabel *lbName = nullptr;
    QToolButton *btFeldmarken = nullptr;
    KVPageView *m_view = nullptr;
    QLabel *m_statusPanels[4] = {};
};

// Runs the preview modally and maximised (see TfrmSTextReport::Open).
void ShowFormReport(const QString &templatePath, bool listMode, const QString &listName, QWidget *parent = nullptr);

// The preview of a template a window names directly (the recommendation
// form); a missing file is reported and nothing opens. False then.
bool ShowFormTemplate(const QString &templatePath, QWidget *parent = nullptr);
