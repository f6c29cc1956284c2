#pragma once
#include <QValidator>

// Lets only the characters of module codes into a field: whatever else is
// typed or pasted is dropped.
class TKVTBCodeValidator : public QValidator
{
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override;
};
