#pragma once
// The small module dialog: changes the collection's current module, with its
// year groups; opened from the standard-wording buttons with the code fixed.

#include "textmodules/widgets/KVTBModuleDialog.h"

class QLineEdit;
class QSpinBox;
class TKVTextbausteine;

class TfrmTBEdit : public TKVTBModuleDialog
{
    Q_OBJECT
public:
    TfrmTBEdit(const QStringList &areas, bool fixedCode, QWidget *parent = nullptr);

    TKVTextbaustein Module() const override;

protected:
    int level() const override;
    void setLevel(int level) override;
    void showModule(const TKVTextbaustein &module) override;

private:
    QSpinBox *seWertungsstufe = nullptr;
    QLineEdit *edVonJahrgang = nullptr;
    QLineEdit *edBisJahrgang = nullptr;
};

// Runs the small module dialog on the collection's current module; true when
// it was saved. With fixedCode the code cannot be changed and area and level
// are hidden.
bool EditCurrentModule(TKVTextbausteine &collection, bool fixedCode, QWidget *parent = nullptr);

// A year group as typed: 0 (all) or 1 to 13; anything else counts as 0.
int YearGroupFromText(const QString &text);
