#pragma once
// The print dialog of the form preview "Drucken": the current pupil or all
// selected pupils (one print job or one per pupil), on a printer chosen in
// the system's print dialog, or into a PDF file that is opened afterwards.
// Printing closes the dialog as accepted, a PDF as cancelled, so that no
// printing follows it.

#include <QDialog>

#include <functional>

class QCheckBox;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TKVFormReport;
class TKVTable;

class TfrmSTextReportPrint : public QDialog
{
    Q_OBJECT
public:
    TfrmSTextReportPrint(TKVFormReport &report, TKVTable &pupils, const QString &producer, QWidget *parent = nullptr);

private:
    void print();
    void writePdf();
    void setRunning(bool running);

    TKVFormReport &m_report;
    TKVTable &m_pupils;
    QString m_producer;
    QRadioButton *rbAktuell = nullptr;
    QRadioButton *rbAlle = nullptr;
    QCheckBox *cbEinAuftrag = nullptr;
    QProgressBar *pbFortschritt = nullptr;
    QPushButton *btDrucken = nullptr;
    QPushButton *btAbbrechen = nullptr;
    QPushButton *btPDF = nullptr;
};

// How the printer is chosen: the system's print dialog unless a test set up
// its own. True when the printer may print.
using TKVPrinterSetup = std::function<bool(QPrinter &printer, QWidget *parent)>;
// Installs a printer setup and returns the previous one; an empty one restores the print dialog.
TKVPrinterSetup InstallPrinterSetup(TKVPrinterSetup setup);
