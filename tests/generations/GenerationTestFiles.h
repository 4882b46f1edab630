// Data-set files for the generation tests.
#pragma once

#include <QByteArray>

class CZarvoAssayEngine;
class CZarvoEventRepository;
class QString;

// A data set's HEADER and TEXT holding only $NEXTDATA and $PAR, ready for the parameter keywords.
QByteArray Target(int parameters);
// The bytes of a target data set after the repository wrote its parameter keywords into it.
QByteArray WriteParameters(CZarvoEventRepository& r);
// The bytes of a file at path holding one target data set after the engine wrote its keywords into it.
QByteArray WrittenKeywords(CZarvoAssayEngine& engine, const QString& path);
