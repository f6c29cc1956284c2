#pragma once
// The statistics window "Statistik": the transition figures of a school year
// for all or only foreign pupils, absolute or in percent, the places needed
// at the secondary schools and the number of pupils. Its print button prints
// the survey form for the main window's school year. The tab "Diagramme"
// shows the same figures as charts, with the history of every stored school
// year; it is drawn when it is shown.

#include "lists/KVTransitionCharts.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QRadioButton;
class QTableView;
class QTableWidget;
class QTabWidget;
class TKVChartPanel;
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
    void refreshCharts();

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
    QTabWidget *tcUebersicht = nullptr;
    TKVChartPanel *m_charts = nullptr;

    TKVTransitionFigures m_shownFigures;
    bool m_chartsCurrent = false;
    // Read once for all pupils or the foreign ones: the stored years do not
    // change while the window is open.
    std::optional<QList<TKVYearFigures>> m_history;
    bool m_historyForeign = false;
};

// The statistics window, modal.
void ShowStatistics(QWidget *parent = nullptr);
