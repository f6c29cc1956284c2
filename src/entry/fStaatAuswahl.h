#pragma once
// The chooser "Staat auswählen (Doppelklick)" over the nationalities of
// "Statistik.txt", used by the data sheet's button "Staat auswählen".

#include <QDialog>

class QTableWidget;

class TfrmStaatAuswahl : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmStaatAuswahl(const QString &currentCode, QWidget *parent = nullptr);

    QString ChosenCode() const { return m_chosenCode; }

private:
    void choose(int row);

    QTableWidget *tbStaaten = nullptr;
    QString m_chosenCode;
};

// The code chosen by double-click or Enter; empty when the chooser was
// closed without a choice (Esc).
QString ChooseNationality(const QString &currentCode, QWidget *parent = nullptr);
