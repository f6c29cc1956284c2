#pragma once
// Text fields are computed each time they are painted. Their value depends on
// the clock, the page being painted and the document.

#include <QDateTime>
#include <QString>

struct KVTextFieldContext
{
    QDateTime now;
    int page = 1;
    int pageCount = 1;
    int wordCount = 0;
    QString fileName;
};

// The text a field of that name shows; empty text for an unknown name.
QString TextFieldValue(const QString &name, const KVTextFieldContext &context);
// True for the fields whose value changes from page to page.
bool IsPageField(const QString &name);

// The check box is the text field "FORMCHECKBOX"; its state text keeps the
// vocabulary it was given ("on"/"off", "yes"/"no", otherwise "true"/"false").
namespace KVCheckBox {

QString fieldName();
QString defaultSource();
bool isChecked(const QString &state);
QString toggled(const QString &state);

} // namespace KVCheckBox
