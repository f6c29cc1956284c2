#pragma once
// The help viewer: a help document carried inside the program, read-only,
// with a button to print it.

#include <QDialog>

class QTextBrowser;

class TfrmKVRTFMessageWPT : public QDialog
{
    Q_OBJECT
public:
    // document: the name of the data resource; caption: product name + " - " + title.
    TfrmKVRTFMessageWPT(const QString &document, const QString &title, QWidget *parent = nullptr);

private:
    void print();

    QTextBrowser *m_text = nullptr;
};

void ShowHelpDocument(const QString &document, const QString &title, QWidget *parent = nullptr);
