#pragma once
// "Neue Formulare installieren": form collections from a collection file on
// disk (page "Formulardatei") or, once the program can download, from the
// maker's server (page "Download").

#include <QDialog>

class TKVProg;

class TfrmFormulareInstallieren : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFormulareInstallieren(TKVProg &prog, QWidget *parent = nullptr);

    // "  Auswählen": letterheads first, then the templates.
    void Auswaehlen();

private:
    TKVProg &m_prog;
};

void InstallFormCollection(TKVProg &prog, QWidget *parent = nullptr);
