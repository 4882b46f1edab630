// A double validator whose fix-up clamps the number into range and writes it with the set decimals.
#pragma once

#include <QDoubleValidator>

class TDoubleValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    using QDoubleValidator::QDoubleValidator;

    void fixup(QString& input) const override;
};
