#pragma once
// The list preview "Druckvorschau": the pages of a list with thumbnails
// ("Seite #") on the left, page buttons, zoom steps, printing with a page
// range, PDF, and the current page copied to the clipboard as a picture.
// One page only: no thumbnails, page buttons disabled.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class TKVPageCanvas;
class TKVPageView;

class TfrmKVGmPreview : public QDialog
{
    Q_OBJECT
public:
    // The zoom steps of a click on the page, percent.
    static const QList<int> ZoomSteps;

    TfrmKVGmPreview(const TKVPageCanvas &canvas, const QString &jobTitle, const QString &caption,
                    QWidget *parent = nullptr);

    int CurrentPage() const { return m_page; } // from 1
    void ShowPage(int page);
    double Zoom() const;
    void ZoomToPageWidth();
    void ZoomWholePage();
    void SetZoom(double percent);
    void CopyPageToClipboard();
    void Print();
    // The printer chosen in the print dialog becomes the system's default
    // printer (the banded lists do so).
    void SetKeepsChosenPrinter(bool keeps) { m_keepsChosenPrinter = keeps; }
    void SavePdf();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *makeTopPanel();
    void fillThumbnails();
    void stepZoom(int direction);

    const TKVPageCanvas &m_canvas;
    QString m_jobTitle;
    int m_page = 1;
    bool m_keepsChosenPrinter = false;
    QPushButton *btVorherige = nullptr;
    QPushButton *btNaechste = nullptr;
    QListWidget *lwThumbnails = nullptr;
    QScrollArea *saSeite = nullptr;
    TKVPageView *pvSeite = nullptr;
    QLabel *lbPanel1 = nullptr;
    QLabel *lbPanel2 = nullptr;
};
