#pragma once
// What the two module dialogs share: the code (only code characters can be
// typed), the text with its font size and the menu of placeholders, the area,
// the level, "Speichern" (enabled while code and text are filled) and "Abbrechen".

#include "textmodules/KVTextbaustein.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QGridLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TKVTBModuleDialog : public QDialog
{
    Q_OBJECT
public:
    // Asked on "Speichern"; a refusal, which the check has explained to the
    // user, keeps the dialog open.
    using SaveCheck = std::function<bool(const TKVTextbaustein &entered)>;
    void SetSaveCheck(SaveCheck check) { m_saveCheck = std::move(check); }

    void SetModule(const TKVTextbaustein &module);
    // The entered values; fields the dialog does not show keep the values given to SetModule.
    virtual TKVTextbaustein Module() const;

    void accept() override;
    // Esc and the close box: a changed module is not dropped without asking;
    // "Abbrechen" at the question returns to the dialog. The button
    // "Abbrechen" drops the changes as it says.
    void reject() override;
    void done(int result) override;

protected:
    // defaultFontSize: the text size while no size between 11 and 29 has been used in this run.
    TKVTBModuleDialog(const QStringList &areas, int defaultFontSize, QWidget *parent);

    virtual int level() const = 0;
    virtual void setLevel(int level) = 0;
    virtual void showModule(const TKVTextbaustein &module);
    // The level control goes beside the area; further rows go below the text.
    void placeLevelControl(QWidget *control);
    void addRow(QWidget *row);
    // The code cannot be changed, area and level are hidden.
    void fixCode();
    void setTextFontSize(int points);
    QPlainTextEdit *textEdit() const { return edText; }

private:
    void updateSaveButton();
    bool isChanged() const;

    TKVTextbaustein m_module;
    TKVTextbaustein m_shown; // what the fields showed before the user typed
    SaveCheck m_saveCheck;
    QGridLayout *m_top = nullptr;
    QVBoxLayout *m_extraRows = nullptr;
    QLineEdit *edKuerzel = nullptr;
    QPlainTextEdit *edText = nullptr;
    QLabel *lbFachbereich = nullptr;
    QComboBox *cbFachbereich = nullptr;
    QLabel *lbWertungsstufe = nullptr;
    QWidget *m_levelControl = nullptr;
    QSpinBox *seSchriftgroesse = nullptr;
    QPushButton *btTextvariable = nullptr;
    QPushButton *btSpeichern = nullptr;
    QPushButton *btAbbrechen = nullptr;
};
