#include "stats/TIC50Validator.h"

#include <algorithm>

TIC50Validator::TIC50Validator(QObject* parent) : QDoubleValidator(20.0, 80.0, 1, parent) {}

TIC50Validator::~TIC50Validator() = default;

// Text that is no number counts as 0, so it ends at the bottom.
void TIC50Validator::fixup(QString& input) const
{
    bool ok = false;
    double value = input.trimmed().toDouble(&ok);
    if (!ok)
        value = 0.0;
    value = std::clamp(value, bottom(), top());
    input = QStringLiteral("%1").arg(value, 0, 'f', 1);
}
