// Data-set files for the generation tests.
#pragma once

#include <QByteArray>

class CZarvoEventRepository;

// A data set's HEADER and TEXT holding only $NEXTDATA and $PAR, ready for the parameter keywords.
QByteArray Target(int parameters);
// The bytes of a target data set after the repository wrote its parameter keywords into it.
QByteArray WriteParameters(CZarvoEventRepository& r);
