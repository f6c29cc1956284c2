#pragma once
// The print dialog of the form preview "Drucken": the current pupil or all
// selected pupils (one print job or one per pupil), on a printer chosen in
// the system's print dialog, or into a PDF file, or one PDF per pupil into a
// ZIP file; a written file is confirmed with the offer to open it or its folder. Before a run over all pupils the
// user sees what the check of their justifications found and may go on.
// Printing closes the dialog as accepted, a file as cancelled, so that no
// printing follows it.

#include <QDialog>

#include <functional>

class QCheckBox;
class QPrinter;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TdmData;
class TKVFormOutput;
class TKVFormReport;

class TfrmSTextReportPrint : public QDialog
{
    Q_OBJECT
public:
    // The pupils are those of the data module's student table.
    TfrmSTextReportPrint(TKVFormReport &report, TdmData &data, const QString &producer, QWidget *parent = nullptr);

private:
    void print();
    void writePdf();
    void writeZip();
    // "<form> <class or name>.<extension>" in the folder used last.
    QString proposedFileName(const QString &extension) const;
    // The file the user names, with the extension added when left out; empty when cancelled.
    QString askFileName(const QString &extension, const QString &filter);
    // Says where the file went and offers to open it or its folder.
    void reportWritten(const QString &fileName);
    void reportFailure(const TKVFormOutput &output, const QString &fileName);
    // False when the user stops before a run over all pupils.
    bool confirmRunOverAll();
    void setRunning(bool running);

    TKVFormReport &m_report;
    TdmData &m_data;
    QString m_producer;
    QRadioButton *rbAktuell = nullptr;
    QRadioButton *rbAlle = nullptr;
    QCheckBox *cbEinAuftrag = nullptr;
    QProgressBar *pbFortschritt = nullptr;
    QPushButton *btDrucken = nullptr;
    QPushButton *btAbbrechen = nullptr;
    QPushButton *btPDF = nullptr;
    QPushButton *btZIP = nullptr;
};

// How the printer is chosen: the system's print dialog unless a test set up
// its own. True when the printer may print.
using TKVPrinterSetup = std::function<bool(QPrinter &printer, QWidget *parent)>;
// Installs a printer setup and returns the previous one; an empty one restores the print dialog.
TKVPrinterSetup InstallPrinterSetup(TKVPrinterSetup setup);
// The installed printer setup or the print dialog; pageRange offers the
// printer's from/to pages (set by the caller) for choice.
bool ChoosePrinter(QPrinter &printer, QWidget *parent, bool pageRange = false);
