#pragma once
// The data filter: the user picks conditions (mark, school year, class,
// school forms and schools of the stages, differing stages) and gets the
// filter text of the student table that selects those pupils.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QPushButton;

class TfrmDBFilter : public QDialog
{
    Q_OBJECT
public:
    // True on OK: `expression` is the filter text (empty for no condition)
    // and the chosen school year, "<alle>" included, becomes the current one.
    // The dialog always opens on no condition, only the school year preset.
    static bool Execute(QString &expression, QWidget *parent = nullptr);

private:
    explicit TfrmDBFilter(QWidget *parent);
    QComboBox *newBox(const char *name, const QStringList &items, bool editable = false);
    QCheckBox *newCheck(const char *name, const QString &text);
    void clearConditions();
    QString expression() const;

    QCheckBox *chkMarkierung = nullptr;
    QComboBox *cbSchuljahr = nullptr;
    QComboBox *cbKlasse = nullptr;
    QComboBox *cbHJ_SF = nullptr;
    QComboBox *cbEW_SF = nullptr;
    QComboBox *cbEM_SF = nullptr;
    QComboBox *cbAM_SF = nullptr;
    QComboBox *cbEW_Schule = nullptr;
    QComboBox *cbAM_Schule = nullptr;
    QCheckBox *chkEWungleichTK = nullptr;
    QCheckBox *chkUGungleichSE = nullptr;
    QCheckBox *chkKMungleichUG = nullptr;
    QPushButton *btFilterLoeschen = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btAbbrechen = nullptr;
};
