// Data-set files for the generation tests.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

class CTestAssayEngine;
class CZarvoAssayEngine;
class CZarvoFCSFile;
class CZarvoEventRepository;
class CZarvoInstrumentDriver;
class QString;

// A data set's HEADER and TEXT holding only $NEXTDATA and $PAR, ready for the parameter keywords.
QByteArray Target(int parameters);
// The bytes of a target data set after the repository wrote its parameter keywords into it.
QByteArray WriteParameters(CZarvoEventRepository& r);
// The same with the repository's events, written as a data set's parameter keywords and DATA.
QByteArray WriteEvents(CZarvoEventRepository& r);
// The value of a keyword in the bytes of a data set, in brackets; "none" when it is missing.
std::string KeywordIn(const QByteArray& bytes, const QByteArray& keyword);
// The bytes of a file at path holding one target data set after write wrote into it (opened for update).
QByteArray WrittenInto(const QString& path, const std::function<void(CZarvoFCSFile&)>& write);
// The bytes of a file at path holding one target data set after the engine wrote its keywords into it.
QByteArray WrittenKeywords(CZarvoAssayEngine& engine, const QString& path);

// The detection tests' event layout: heights of four channels, TIME, a width and an area (0 or 1).
int PrepareSevenParameters(CTestAssayEngine& engine);

// A Gaussian pulse on four channels: its centre and width in frames and each channel's height.
struct TestPulse
{
    double centre;
    double sigma;
    double heights[4];
};
// Interleaved frames of four channels at the given levels, the pulses added and rounded into 16 bits.
std::vector<short> PulseSignal(long frames, const std::vector<TestPulse>& pulses, const double (&level)[4]);

// A data set's bytes with one keyword value of a kind the readers take replaced by a hostile text (or a few),
// or bytes flipped past the HEADER.
QByteArray MutateDataSet(const QByteArray& original, std::mt19937& random);
using ZarvoHandle = intptr_t;
// Rounds of mutated seeds written to path and fed to the instrument's settings reader, the engine's keyword
// readers, the 2011 event reader and, through the exports (handle), compatibility, conversion and closing.
// Nothing may crash or hang.
void FuzzReaders(CZarvoAssayEngine& engine, CZarvoInstrumentDriver& instrument, ZarvoHandle handle,
                 const std::vector<QByteArray>& seeds, int rounds, unsigned seed, const QString& path);

// An engine of a library build made through the exports (the library context reset, handles forgotten first)
// on a test instrument of `channels` channels; shut down and forgotten again at the end.
class CTestInstrumentDriver;
struct ExportedEngineRig
{
    using Factory = std::function<ZarvoHandle(ZarvoHandle driver, int* status)>;
    ExportedEngineRig(int channels, const Factory& make);
    ~ExportedEngineRig();
    ExportedEngineRig(const ExportedEngineRig&) = delete;
    ExportedEngineRig& operator=(const ExportedEngineRig&) = delete;
    // The handle of the session opened for analysis, 0 or -1 when it was refused.
    ZarvoHandle Open(const QString& path) const;

    std::unique_ptr<CTestInstrumentDriver> instrument;
    ZarvoHandle driver = 0;
    ZarvoHandle engine = 0;
};
// The bytes of a file at path holding one data set of the engine's keywords and its repository's parameters.
QByteArray OwnDataSet(CZarvoAssayEngine& engine, const QString& path);
