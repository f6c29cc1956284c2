#pragma once
// The module dialog of the collection editor: new, copied or changed modules,
// the level chosen from a list.

#include "textmodules/widgets/KVTBModuleDialog.h"

class QComboBox;

class TfrmTBEditEx : public TKVTBModuleDialog
{
    Q_OBJECT
public:
    TfrmTBEditEx(const QString &caption, const QStringList &areas, QWidget *parent = nullptr);

protected:
    int level() const override;
    void setLevel(int level) override;

private:
    QComboBox *cbWertungsstufe = nullptr;
};
