// Keeps region names usable in gate definitions; the same rule as gate names.
#pragma once

#include "regions/TGateNameValidator.h"

class TRegionNameValidator : public TGateNameValidator
{
    Q_OBJECT

public:
    using TGateNameValidator::TGateNameValidator;
};
