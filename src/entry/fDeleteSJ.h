#pragma once
// Deletes every pupil of one school year, after a warning. The caller re-reads
// the student table afterwards.

#include <QDialog>

class QComboBox;
class QPushButton;

class TfrmDeleteSJ : public QDialog
{
    Q_OBJECT
public:
    // True when a school year was deleted.
    static bool Execute(QWidget *parent = nullptr);

private:
    explicit TfrmDeleteSJ(QWidget *parent);
    void run();

    QComboBox *cbSchuljahr = nullptr;
    QPushButton *btLoeschen = nullptr;
    QPushButton *btSchliessen = nullptr;
    bool m_deleted = false;
};
