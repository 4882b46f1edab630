// Data-set files for the generation tests.
#pragma once

#include <QByteArray>

#include <QString>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

class CTestAssayEngine;
class CTestRunDriver;
class CZarvoAssayEngine;
class CZarvoFCSFile;
class CZarvoEventRepository;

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

// The detector settings a data set of the engine's recorded, and what reading it back restored after every
// setting had been changed. Written: photodiode gain 3 + photodiode, PMT gain 20 + 3 x PMT (PMT 1 at its
// high calibration voltage), high voltage 400 + 30 x PMT; changed: gain 1 and high voltage 300.
struct SettingsRoundTrip
{
    static int PdGain(int photodiode) { return 3 + photodiode; }
    static int PmGain(int pmt) { return 20 + 3 * pmt; }
    static int Volts(int pmt) { return 400 + 30 * pmt; }
    static constexpr int kChangedGain = 1;
    static constexpr int kChangedVolts = 300;

    std::map<QString, QString> keywords; // the data set's $PnG and $PnV
    int pdGain[2] = {};
    int pmGain[13] = {};
    int pmVolts[13] = {};
};
// Through the engine's persistence engine: a session at path, one data set appended and read back.
SettingsRoundTrip RoundTripSettings(CZarvoAssayEngine& engine, CTestRunDriver& run, const QString& path);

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

// The random edits of the fuzz tests, repeatable from their seed: a few bytes changed to any value or to one
// of typed, removed, or runs of one of inserted put in; with hugeNumbers also "99999999" put before a digit.
class CFuzzEdits
{
public:
    explicit CFuzzEdits(unsigned seed) : m_random(seed) {}
    // 0 to n - 1.
    int Pick(int n);
    QByteArray Mutated(QByteArray bytes, int maxEdits, const char* typed, const char* inserted, bool hugeNumbers = false);

private:
    std::mt19937 m_random;
};
