// Keeps gate names usable in definitions: removes parentheses, space separators and non-printable
// characters as they are typed.
#pragma once

#include <QValidator>

class TGateNameValidator : public QValidator
{
    Q_OBJECT

public:
    explicit TGateNameValidator(QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;
    // The text as the validator leaves it.
    static QString cleaned(const QString& text);
};
