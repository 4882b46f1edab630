// An integer validator whose fix-up clamps the number into range and writes it back as plain decimal.
#pragma once

#include <QIntValidator>

class TIntValidator : public QIntValidator
{
    Q_OBJECT

public:
    using QIntValidator::QIntValidator;

    void fixup(QString& input) const override;
};
