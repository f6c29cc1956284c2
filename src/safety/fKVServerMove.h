#pragma once
// The page "Server" of the backup dialog: where the current school's pupils
// live, the address of a PostgreSQL server, the move there and the way back
// into the school's table file (KVSchoolMove.h), with progress and cancel in
// the dialog's progress panel.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TdmData;
class TKVProg;
class TKVProgressPanel;
struct TKVServerAddress;

class TKVServerMovePage : public QWidget
{
    Q_OBJECT
public:
    TKVServerMovePage(TKVProg &prog, TdmData &data, TKVProgressPanel &progress, QWidget *parent = nullptr);

    // The school the page works on; its folder decides what is offered.
    void SetSchool(const QString &school);

signals:
    // A move runs: the dialog keeps its other buttons and tabs still.
    void busyChanged(bool busy);

private:
    void moveToServer();
    void moveToFile();
    void refresh();
    TKVServerAddress address() const;
    QString folder() const;

    TKVProg &m_prog;
    TdmData &m_data;
    TKVProgressPanel &m_progress;
    QString m_school;
    QLabel *lbSpeicherort;
    QLineEdit *edRechner;
    QSpinBox *edPort;
    QLineEdit *edDatenbank;
    QLineEdit *edSchema;
    QLineEdit *edBenutzer;
    QComboBox *cbVerschluesselung;
    QPushButton *btZumServer;
    QPushButton *btZurDatei;
};
