#pragma once
// "Neue Formulare installieren": form collections from the maker's server
// (page "Download") or from a collection file on disk (page "Formulardatei").

#include <QDialog>

class TKVProg;

class TfrmFormulareInstallieren : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFormulareInstallieren(TKVProg &prog, QWidget *parent = nullptr);

    // "Download": the collection "DAZ1-" + number, templates first, then the
    // letterheads; the file stays in the download folder.
    void Download(const QString &number);
    // "  Auswählen": letterheads first, then the templates.
    void Auswaehlen();

private:
    enum class Order { LetterheadsFirst, FormsFirst };
    // False when the collection was refused or a step ended in an error (the user was told).
    bool Install(const QString &file, Order order);

    TKVProg &m_prog;
};

void InstallFormCollection(TKVProg &prog, QWidget *parent = nullptr);
