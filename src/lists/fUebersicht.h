#pragma once
// The statistics window "Statistik": the transition figures of a school year
// for all or only foreign pupils, absolute or in percent, the places needed
// at the secondary schools and the number of pupils. Its print button prints
// the survey form for the main window's school year.

#include <QDialog>

class QComboBox;
class QLabel;
class QRadioButton;
class QTableView;
class QTableWidget;
class TKVStringGrid;
class TdmData;

class TfrmUebersicht : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmUebersicht(TdmData &data, QWidget *parent = nullptr);

    // Refills the figures; the school places and pupil count too when the
    // school year changed.
    void RefreshFigures();
    void RefreshYear();

private:
    void fillSchoolYears();
    QString schoolYear() const;

    TdmData &m_data;
    QComboBox *cbSchuljahr = nullptr;
    QRadioButton *rbAlle = nullptr;
    QRadioButton *rbAuslaender = nullptr;
    QRadioButton *rbAbsolut = nullptr;
    QRadioButton *rbProzent = nullptr;
    TKVStringGrid *m_figures = nullptr;
    QTableView *sgZahlen = nullptr;
    QTableWidget *sgPlaetze = nullptr;
    QLabel *lbSchuelerzahl = nullptr;
};

// The statistics window, modal.
void ShowStatistics(QWidget *parent = nullptr);
