// Data-set files for the generation tests.
#pragma once

#include <QByteArray>

#include <vector>

class CZarvoAssayEngine;
class CZarvoEventRepository;
class QString;

// A data set's HEADER and TEXT holding only $NEXTDATA and $PAR, ready for the parameter keywords.
QByteArray Target(int parameters);
// The bytes of a target data set after the repository wrote its parameter keywords into it.
QByteArray WriteParameters(CZarvoEventRepository& r);
// The bytes of a file at path holding one target data set after the engine wrote its keywords into it.
QByteArray WrittenKeywords(CZarvoAssayEngine& engine, const QString& path);

// A Gaussian pulse on four channels: its centre and width in frames and each channel's height.
struct TestPulse
{
    double centre;
    double sigma;
    double heights[4];
};
// Interleaved frames of four channels at the given levels, the pulses added and rounded into 16 bits.
std::vector<short> PulseSignal(long frames, const std::vector<TestPulse>& pulses, const double (&level)[4]);
