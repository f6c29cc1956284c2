#pragma once
// Asks for the name or pupil number to look for; the search itself is
// SearchStudent (KVStudentSearch.h), run by the caller.

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;

class TfrmDBSearch : public QDialog
{
    Q_OBJECT
public:
    // The typed text, trimmed at both ends, on OK; nothing on cancel.
    static std::optional<QString> Execute(const QString &startText = {}, QWidget *parent = nullptr);

    void setVisible(bool visible) override;

private:
    explicit TfrmDBSearch(const QString &startText, QWidget *parent);

    QLineEdit *edSuchtext = nullptr;
    QPushButton *btOK = nullptr;
    QPushButton *btAbbrechen = nullptr;
};
