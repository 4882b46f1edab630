// Signal model of the demo recordings.
//
// Frames hold one signed 16-bit sample per channel, in the instrument type's channel order; the last channel
// is FSC, the master channel of the event detection.
//
// Baseline: at 60,000 samples per second the ADC is read as signed, so each channel rests near -32100
// (+-20 counts); at 40,000 it rests at 300..900 counts. Both stay well below the caps the detection puts on
// a baseline (-30593 and 2175). Every channel carries Gaussian white noise of the requested sigma.
//
// Cells: arrivals form a Poisson process at the event rate, after 2,000 quiet frames (the detection takes
// its baseline from the start of a block) and followed by 2,000 more. Each cell is a Gaussian pulse in time
// with the same centre on every channel; sigma is 30 microseconds (1.2 frames at 40 kHz, 1.8 at 60 kHz)
// times a uniform factor 0.9..1.1. The early plate's beam is flat-topped: its pulses are exp(-q^2), q =
// d^2 / (2 sigma^2), so that the peak holds within 0.2 % for half a frame each side and the raw maximum
// of its slow samples reads the cell's height wherever the peak falls (a Gaussian of its two frames' sigma
// reads up to 3.8 % low with its peak between two samples). The cell's population is drawn by weight; its height on a channel is the
// population's median for that channel x a log-normal size factor common to all channels (sigma 0.25 unless
// the population says otherwise, which correlates the channels) x an own log-normal jitter (sigma 0.10). Medians are given for 40 kHz and
// multiplied by 2.2 at 60 kHz, where the signed ADC leaves about twice the headroom. FSC heights are
// redrawn until they fall within 1,500..25,000 counts (3,000..55,000 at 60 kHz; from its own floor for a
// population that has one); "UNUSED" channels and
// channels a population does not name get no pulse.
//
// Samples are rounded and clipped to the 16-bit range; a pulse whose window (+-6 sigma) holds a sample
// clipped at the top is marked saturated. A pulse is separable when no other centre lies within 12 of its
// own sigmas and it is not saturated.
//
// Two mt19937_64 streams, both from the seed: one for baselines and cells, one for the noise, so that a
// different noise level leaves the cells unchanged. Normal and exponential draws are our own, so the
// output depends on nothing but the seed.
#include "sim/rawgen/ZarvoRawGenerator.h"

#include "files/ZarvoRawFormat.h"

#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <functional>
#include <limits>
#include <random>

namespace ZarvoRawGenerator
{
namespace
{
constexpr double kSigmaSeconds = 30e-6;
constexpr double kSigmaSpread = 0.10;
constexpr double kWindowSigmas = 6.0;
constexpr double kSeparationSigmas = 12.0;
constexpr double kJitterSigma = 0.10;
constexpr double kFastRateGain = 2.2;
constexpr int kFscDraws = 32;
constexpr int kBlockFrames = 4096;
constexpr double kEarlySigmaFrames = 2.0;
constexpr double kLongestPlateau = 6500.0;
constexpr long kEarlyTop = 4095;
// The blue-laser instruments' slower rates: pulses of a sample's sigma, above the threshold over some five
// samples.
constexpr double kBlueSigmaFrames = 1.0;
constexpr int kThreeChannelFrame = 4;

bool IsBlueRate(int rate)
{
    return rate == 20000 || rate == 3000;
}

double Uniform(std::mt19937_64& rng)
{
    return double(rng() >> 11) * 0x1.0p-53;
}

int UniformInt(std::mt19937_64& rng, int low, int high)
{
    return low + int(rng() % quint64(high - low + 1));
}

// Marsaglia's polar method: no trigonometry, one logarithm per two values.
class NormalSource
{
public:
    explicit NormalSource(std::mt19937_64& rng) : m_rng(rng) {}
    double Next()
    {
        if (m_hasSpare)
        {
            m_hasSpare = false;
            return m_spare;
        }
        double u, v, s;
        do
        {
            u = 2.0 * Uniform(m_rng) - 1.0;
            v = 2.0 * Uniform(m_rng) - 1.0;
            s = u * u + v * v;
        } while (s >= 1.0 || s == 0.0);
        const double factor = std::sqrt(-2.0 * std::log(s) / s);
        m_spare = v * factor;
        m_hasSpare = true;
        return u * factor;
    }

private:
    std::mt19937_64& m_rng;
    double m_spare = 0.0;
    bool m_hasSpare = false;
};

quint64 SplitMix64(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The system's reason for the last failed write; a save file keeps only that a write failed.
int g_lastWriteErrno = 0;

bool WriteAll(QIODevice& device, const char* data, qint64 size)
{
    errno = 0;
    const bool written = device.write(data, size) == size;
    g_lastWriteErrno = written ? 0 : errno;
    return written;
}

// The file (when the device is one) and the system's reason, such as "No space left on device".
QString WriteFailure(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    QString cause = device.errorString();
    if ((!file || file->error() == QFileDevice::NoError || cause == QLatin1String("Unknown error")) &&
        g_lastWriteErrno != 0)
        cause = QString::fromLocal8Bit(std::strerror(g_lastWriteErrno));
    if (!file || file->fileName().isEmpty())
        return QStringLiteral("The recording cannot be written: %1").arg(cause);
    return QStringLiteral("%1 cannot be written: %2").arg(file->fileName(), cause);
}

// Columns by population; rows by channel, with the channel's other spellings.
struct PopulationRow
{
    const char* channel;
    std::array<double, 3> heights;
};

std::vector<Population> PopulationsOf(const std::array<std::pair<const char*, double>, 3>& names,
                                      std::initializer_list<PopulationRow> rows)
{
    std::vector<Population> populations;
    for (const auto& [name, weight] : names)
        populations.push_back({QString::fromLatin1(name), weight, {}});
    for (const PopulationRow& row : rows)
        for (size_t p = 0; p < populations.size(); ++p)
            populations[p].medianHeights.insert(QString::fromLatin1(row.channel), row.heights[p]);
    return populations;
}
} // namespace

std::vector<Population> DefaultPopulations()
{
    // FSC rises from lymphocytes to granulocytes; SSC sets granulocytes apart.
    return PopulationsOf({{{"Lymphocytes", 0.45}, {"Monocytes", 0.15}, {"Granulocytes", 0.40}}},
                         {{"FSC", {4000, 8000, 11000}}, {"SSC", {1500, 4000, 12000}}, {"GRN", {2500, 600, 300}},
                          {"RED", {400, 3000, 800}},    {"YEL", {800, 1200, 5000}},   {"YLW", {800, 1200, 5000}},
                          {"NIR", {300, 1500, 600}},    {"NIR2", {350, 700, 1400}},   {"NI2", {350, 700, 1400}},
                          {"RED2", {1200, 500, 350}},   {"RD2", {1200, 500, 350}},    {"BLUV", {1000, 2000, 700}},
                          {"REDV", {500, 900, 2200}},   {"YELV", {1800, 400, 900}},   {"GRNV", {700, 2600, 400}}});
}

std::vector<Population> ProteinExpressionPopulations()
{
    return PopulationsOf({{{"NonExpressing", 0.40}, {"LowExpressing", 0.35}, {"HighExpressing", 0.25}}},
                         {{"FSC", {1700, 2200, 2800}},   {"SSC", {300, 380, 450}},
                          {"GRN", {12, 120, 1200}},     {"YEL", {25, 45, 200}},
                          {"YLW", {25, 45, 200}},       {"RED", {30, 40, 50}},
                          {"NIR", {150, 200, 250}},     {"RED2", {200, 250, 300}},
                          {"RD2", {200, 250, 300}},     {"NIR2", {150, 200, 250}},
                          {"NI2", {150, 200, 250}}});
}

std::vector<Population> ApoptosisPopulations()
{
    return PopulationsOf({{{"Live", 0.50}, {"Apoptotic", 0.30}, {"Dead", 0.20}}},
                         {{"FSC", {2500, 2200, 1900}}, {"SSC", {400, 450, 500}}, {"GRN", {30, 900, 1100}},
                          {"YEL", {30, 900, 1100}},    {"YLW", {30, 900, 1100}}, {"RED", {30, 40, 1200}},
                          {"NIR", {150, 160, 170}},    {"RED2", {200, 200, 200}}, {"RD2", {200, 200, 200}},
                          {"NIR2", {150, 150, 150}},   {"NI2", {150, 150, 150}}});
}

std::vector<Population> EarlyPlatePopulations()
{
    // Dim cells reach the logarithm's dithered decades.
    return PopulationsOf({{{"Cells", 0.70}, {"Bright", 0.20}, {"Dim", 0.10}}},
                         {{"FSC", {1200, 1600, 700}},
                          {"PM1", {300, 1500, 40}},
                          {"PM2", {150, 600, 20}},
                          {"PM3", {80, 300, 6}}});
}

std::vector<Population> QuadrantPopulations()
{
    constexpr double dim = 60.0;
    constexpr double bright = 1500.0;
    struct Cells
    {
        const char* name;
        double weight, yellow, red, green;
    };
    static const Cells kCells[] = {{"Dim", 0.30, dim, dim, bright},
                                   {"YellowOnly", 0.25, bright, dim, dim},
                                   {"RedOnly", 0.25, dim, bright, dim},
                                   {"YellowRed", 0.20, bright, bright, bright}};
    std::vector<Population> populations;
    for (const Cells& c : kCells)
    {
        Population p{QString::fromLatin1(c.name), c.weight, {}};
        p.medianHeights = {{"FSC", 3000}, {"SSC", 800}, {"YEL", c.yellow}, {"YLW", c.yellow},
                           {"RED", c.red}, {"GRN", c.green}, {"NIR", 150}, {"RED2", 200},
                           {"RD2", 200},   {"NIR2", 150},     {"NI2", 150}};
        populations.push_back(p);
    }
    return populations;
}

std::vector<Population> SybrathPopulations()
{
    struct Cells
    {
        const char* name;
        double weight, fsc, orange, red, green;
    };
    // Bright is 100 counts, dim 3 (1.5 decades apart), so that the blue instrument's PMTs at 500 V (some
    // fifteen times their 400 V gain) do not saturate; debris sits at the forward-scatter floor.
    static const Cells kCells[] = {{"Polarized", 0.40, 3000, 100, 3, 3},
                                   {"Depolarized", 0.30, 3000, 3, 3, 100},
                                   {"Dead", 0.20, 2500, 100, 100, 100},
                                   {"Debris", 0.10, 50, 3, 3, 3}};
    std::vector<Population> populations;
    for (const Cells& c : kCells)
    {
        Population p{QString::fromLatin1(c.name), c.weight, {}};
        p.medianHeights = {{"FSC", c.fsc},   {"SSC", 400},     {"YEL", c.orange}, {"YLW", c.orange},
                           {"PM1", c.orange}, {"RED", c.red},  {"PM2", c.red},    {"GRN", c.green},
                           {"PM3", c.green}};
        populations.push_back(p);
    }
    return populations;
}

std::vector<Population> AnnexinPopulations()
{
    constexpr double dim = 6.0;
    constexpr double bright = 150.0;
    struct Cells
    {
        const char* name;
        double weight, fsc, annexin, aad;
    };
    static const Cells kCells[] = {{"Live", 0.40, 8000, dim, dim},
                                   {"EarlyApoptotic", 0.25, 8000, bright, dim},
                                   {"LateApoptotic", 0.15, 8000, bright, bright},
                                   {"NuclearDebris", 0.10, 8000, dim, bright},
                                   {"ExcessDebris", 0.10, 1800, dim, dim}};
    std::vector<Population> populations;
    for (const Cells& c : kCells)
        populations.push_back({QString::fromLatin1(c.name), c.weight, {{"FSC", c.fsc}, {"YEL", c.annexin}, {"RED", c.aad}}});
    return populations;
}

std::vector<Population> DnaContentPopulations()
{
    constexpr double spread = 0.025;
    struct Cells
    {
        const char* name;
        double weight, fsc, dna, sigma;
    };
    static const Cells kCells[] = {{"G0/G1", 0.495, 8000, 300, spread}, {"S", 0.072, 8000, 375, spread},
                                   {"S", 0.072, 8000, 420, spread},     {"S", 0.072, 8000, 465, spread},
                                   {"G2/M", 0.189, 8000, 600, spread},  {"Debris", 0.10, 1800, 350, 0.5}};
    std::vector<Population> populations;
    for (const Cells& c : kCells)
        populations.push_back(
            {QString::fromLatin1(c.name), c.weight, {{"FSC", c.fsc}, {"YEL", 40.0}, {"RED", c.dna}}, c.sigma});
    return populations;
}

std::vector<Population> ProliferationPopulations()
{
    struct Cells
    {
        const char* name;
        double weight, green, red;
    };
    static const Cells kCells[] = {{"Resting", 0.35, 120, 8},
                                   {"Generation2", 0.25, 60, 8},
                                   {"Generation3", 0.20, 30, 8},
                                   {"Dead", 0.20, 120, 150}};
    std::vector<Population> populations;
    for (const Cells& c : kCells)
        populations.push_back({QString::fromLatin1(c.name), c.weight,
                               {{"FSC", 3000}, {"SSC", 800}, {"GRN", c.green}, {"RED", c.red}, {"YEL", 60}}, 0.0, 0.05});
    return populations;
}

std::vector<Population> EarlyProliferationPopulations()
{
    struct Cells
    {
        const char* name;
        double weight, fsc, pm3, pm2;
    };
    static const Cells kCells[] = {{"FullDye", 0.30, 1200, 1200, 40}, {"HalfDye", 0.25, 1200, 600, 40},
                                   {"QuarterDye", 0.20, 1200, 300, 40}, {"Dead", 0.15, 1200, 1200, 1000},
                                   {"Debris", 0.10, 250, 60, 30}};
    std::vector<Population> populations;
    for (const Cells& c : kCells)
        populations.push_back({QString::fromLatin1(c.name), c.weight,
                               {{"FSC", c.fsc}, {"PM3", c.pm3}, {"PM2", c.pm2}, {"PM1", 50}}, 0.0, 0.05});
    return populations;
}

std::vector<Population> CytotoxicityPopulations()
{
    constexpr double dim = 6.0;
    constexpr double bright = 150.0;
    struct Cells
    {
        const char* name;
        double weight, fsc, label, dead;
    };
    static const Cells kCells[] = {{"LiveEffector", 0.40, 8000, dim, dim},
                                   {"LiveTarget", 0.25, 8000, bright, dim},
                                   {"DeadTarget", 0.15, 8000, bright, bright},
                                   {"DeadEffector", 0.10, 8000, dim, bright},
                                   {"Debris", 0.10, 1800, dim, dim}};
    std::vector<Population> populations;
    for (const Cells& c : kCells)
        populations.push_back({QString::fromLatin1(c.name), c.weight,
                               {{"FSC", c.fsc}, {"YEL", c.label}, {"GRN", c.label}, {"RED", c.dead}}});
    return populations;
}

std::vector<Population> FragmentationPopulations()
{
    struct Cells
    {
        const char* name;
        double weight, fsc, yellow, sigma;
    };
    // The fragmented DNA takes the label: the non-apoptotic cells are the dimmest cells, the later the
    // apoptosis the brighter.
    static const Cells kCells[] = {{"NonApoptotic", 0.45, 8000, 10, 0.08},
                                   {"Apoptotic1", 0.25, 7000, 40, 0.08},
                                   {"Apoptotic2", 0.20, 6000, 150, 0.08},
                                   {"Debris", 0.10, 1500, 0.5, 0.15}};
    std::vector<Population> populations;
    for (const Cells& c : kCells)
        populations.push_back({QString::fromLatin1(c.name), c.weight, {{"FSC", c.fsc}, {"YEL", c.yellow}, {"RED", 20}},
                               c.sigma});
    // The debris trails off along forward scatter.
    populations.back().sizeSigma = 0.5;
    return populations;
}

std::vector<Population> ViabilityPopulations()
{
    // Heights for the viability build's settings on the blue instrument (photomultipliers at 400 V, some
    // 28 times their reference gain; forward scatter at its power-on gain of 2 ^ (-1 / 16)), so that its
    // log peak values read: forward scatter 2.5 for cells, 0.8 for debris; PM1 1.0, 2.0 and 3.0 for live,
    // apoptotic and dead cells; PM2 2.5. Debris triggers on PM2 like the cells, far below the usual
    // forward-scatter floor.
    constexpr double spread = 0.12 * 2.302585; // 0.12 decades, in the log-normal's natural units
    constexpr double cells = 2640, debris = 50, live = 2.87, nuclear = 90;
    struct Cells
    {
        const char* name;
        double weight, fsc, viability;
    };
    static const Cells kCells[] = {{"Debris", 0.125, debris, live},
                                   {"Live", 0.50, cells, live},
                                   {"Apoptotic", 0.167, cells, 10 * live},
                                   {"Dead", 0.208, cells, 100 * live}};
    std::vector<Population> populations;
    for (const Cells& c : kCells)
    {
        Population p{QString::fromLatin1(c.name), c.weight, {{"FSC", c.fsc}, {"YEL", c.viability}, {"RED", nuclear}},
                     spread, std::sqrt(spread * spread - kJitterSigma * kJitterSigma)};
        p.fscFloor = 0.0;
        populations.push_back(p);
    }
    return populations;
}

std::vector<Population> EarlyPopulationsNamed(const QString& name)
{
    if (name == QLatin1String("cells"))
        return EarlyPlatePopulations();
    if (name == QLatin1String("brastel"))
        return EarlyProliferationPopulations();
    // The instrument check's reference beads: one tight population on every channel, each bead above the
    // check's markers.
    if (name == QLatin1String("beads"))
    {
        Population beads{QStringLiteral("Beads"), 1.0,
                         {{"FSC", 1500}, {"PM1", 1200}, {"PM2", 800}, {"PM3", 400}}, 0.03, 0.03};
        beads.fscFloor = 0.0;
        return {beads};
    }
    // The single-pair expression assay: two markers, each on PM1, PM2 or both, independently (40 % PM1
    // positive, 30 % PM2 positive), positive 16 times as bright as negative; the names say which.
    if (name == QLatin1String("expression"))
    {
        constexpr double negative = 25.0, positive = 400.0;
        struct Cells
        {
            const char* name;
            double weight, pm1, pm2;
        };
        static const Cells kCells[] = {{"PM1-PM2-", 0.42, negative, negative},
                                       {"PM1+PM2-", 0.28, positive, negative},
                                       {"PM1-PM2+", 0.18, negative, positive},
                                       {"PM1+PM2+", 0.12, positive, positive}};
        std::vector<Population> populations;
        for (const Cells& c : kCells)
            populations.push_back({QString::fromLatin1(c.name), c.weight, {{"FSC", 8000}, {"PM1", c.pm1}, {"PM2", c.pm2}}});
        return populations;
    }
    // The CFSE assays of the oldest library: the cytotoxicity's orange target label against the red dead-cell
    // dye, and the screening's two dyes in quadrants, positive 16 times as bright as negative. "-pm3": the
    // type-2 instrument's layout, the label (the first dye) on PM3 and the second dye on PM1.
    if (name == QLatin1String("cytotoxicity") || name == QLatin1String("cytotoxicity-pm3"))
    {
        constexpr double dim = 25.0, bright = 400.0;
        const bool pm3 = name.endsWith(QLatin1String("-pm3"));
        struct Cells
        {
            const char* name;
            double weight, fsc, label, dead;
        };
        static const Cells kCells[] = {{"LiveEffector", 0.40, 8000, dim, dim},
                                       {"LiveTarget", 0.25, 8000, bright, dim},
                                       {"DeadTarget", 0.15, 8000, bright, bright},
                                       {"DeadEffector", 0.10, 8000, dim, bright},
                                       {"Debris", 0.10, 1800, dim, dim}};
        std::vector<Population> populations;
        for (const Cells& c : kCells)
            populations.push_back({QString::fromLatin1(c.name), c.weight,
                                   {{"FSC", c.fsc},
                                    {pm3 ? "PM3" : "PM1", c.label},
                                    {pm3 ? "PM1" : "PM3", dim},
                                    {"PM2", c.dead}}});
        return populations;
    }
    if (name == QLatin1String("quadrants") || name == QLatin1String("quadrants-pm3"))
    {
        constexpr double dim = 25.0, bright = 400.0;
        const bool pm3 = name.endsWith(QLatin1String("-pm3"));
        struct Cells
        {
            const char* name;
            double weight, first, second;
        };
        static const Cells kCells[] = {{"DoubleNegative", 0.30, dim, dim},
                                       {"FirstPositive", 0.25, bright, dim},
                                       {"SecondPositive", 0.25, dim, bright},
                                       {"DoublePositive", 0.20, bright, bright}};
        std::vector<Population> populations;
        for (const Cells& c : kCells)
            populations.push_back({QString::fromLatin1(c.name), c.weight,
                                   {{"FSC", 8000},
                                    {pm3 ? "PM3" : "PM1", c.first},
                                    {pm3 ? "PM1" : "PM2", c.second},
                                    {pm3 ? "PM2" : "PM3", dim}}});
        return populations;
    }
    // The four-parameter expression assay: a marker on each of PM1, PM2 and PM3, each cell positive or
    // negative on each independently (PM1 40 %, PM2 30 %, PM3 50 % positive), positive 16 times as bright as
    // negative; the names say which ("PM1+PM2-PM3+").
    if (name == QLatin1String("expression4"))
    {
        constexpr double negative = 25.0, positive = 400.0;
        constexpr double share[3] = {0.4, 0.3, 0.5};
        std::vector<Population> populations;
        for (int cell = 0; cell < 8; ++cell)
        {
            QString label;
            QHash<QString, double> heights{{QStringLiteral("FSC"), 8000}};
            double weight = 1.0;
            for (int pm = 0; pm < 3; ++pm)
            {
                const bool on = (cell >> pm) & 1;
                const QString channel = QStringLiteral("PM%1").arg(pm + 1);
                label += channel + QLatin1Char(on ? '+' : '-');
                heights.insert(channel, on ? positive : negative);
                weight *= on ? share[pm] : 1.0 - share[pm];
            }
            populations.push_back({label, weight, heights});
        }
        return populations;
    }
    // The CD3/CD4 counting assay: CD3 on PM2, CD4 (or CD8) on PM1; T-helper cells CD3+CD4+, other T cells
    // CD3+CD4-, the other lymphocytes CD3-, and small debris dim on both; the names say which.
    if (name == QLatin1String("cd4"))
    {
        constexpr double negative = 20.0, positive = 500.0;
        struct Cells
        {
            const char* name;
            double weight, fsc, pm1, pm2;
        };
        static const Cells kCells[] = {{"CD3+CD4+", 0.40, 8000, positive, positive},
                                       {"CD3+CD4-", 0.25, 8000, negative, positive},
                                       {"CD3-", 0.25, 8000, negative, negative},
                                       {"Debris", 0.10, 1600, negative / 2, negative / 2}};
        std::vector<Population> populations;
        for (const Cells& c : kCells)
            populations.push_back({QString::fromLatin1(c.name), c.weight, {{"FSC", c.fsc}, {"PM1", c.pm1}, {"PM2", c.pm2}}});
        return populations;
    }
    // The apoptosis-enzyme assay (also the plate expression engines'): live, mid apoptotic, late apoptotic
    // and dying, and dead cells, a decade apart on PM1 (the enzyme) and PM2 (the permeability dye), and
    // debris a decade below the cells on forward scatter; the names say which.
    if (name == QLatin1String("zod"))
    {
        constexpr double negative = 25.0, positive = 250.0, cells = 8000.0, debris = 800.0;
        struct Cells
        {
            const char* name;
            double weight, fsc, pm1, pm2;
        };
        static const Cells kCells[] = {{"Live", 0.40, cells, negative, negative},
                                       {"Mid Apoptotic", 0.20, cells, positive, negative},
                                       {"Late Apoptotic", 0.15, cells, positive, positive},
                                       {"Dead", 0.15, cells, negative, positive},
                                       {"Debris", 0.10, debris, negative, negative}};
        std::vector<Population> populations;
        for (const Cells& c : kCells)
            populations.push_back({QString::fromLatin1(c.name), c.weight, {{"FSC", c.fsc}, {"PM1", c.pm1}, {"PM2", c.pm2}}});
        return populations;
    }
    // The legacy assays' stains on the early channels, as sybrath has them: yellow on PM1, red on PM2 and
    // nothing on PM3, so that the two-PMT instruments see the same cells.
    if (name == QLatin1String("annexin") || name == QLatin1String("dna") || name == QLatin1String("fragmentation") ||
        name == QLatin1String("viability"))
    {
        std::vector<Population> populations = PopulationsNamed(name);
        for (Population& p : populations)
        {
            p.medianHeights.insert(QStringLiteral("PM1"), p.medianHeights.value(QStringLiteral("YEL")));
            p.medianHeights.insert(QStringLiteral("PM2"), p.medianHeights.value(QStringLiteral("RED")));
            p.medianHeights.remove(QStringLiteral("PM3"));
        }
        return populations;
    }
    // The second plate expression edition's cells: the zod set's, SR-VAD-FMK moved from PM1 to PM3 and 7-AAD
    // from PM2 to PM1, so that both editions see the same populations.
    if (name == QLatin1String("zod2"))
    {
        std::vector<Population> populations = EarlyPopulationsNamed(QStringLiteral("zod"));
        for (Population& p : populations)
        {
            const auto heights = p.medianHeights;
            p.medianHeights.remove(QStringLiteral("PM1"));
            p.medianHeights.remove(QStringLiteral("PM2"));
            if (heights.contains(QStringLiteral("PM1")))
                p.medianHeights.insert(QStringLiteral("PM3"), heights.value(QStringLiteral("PM1")));
            if (heights.contains(QStringLiteral("PM2")))
                p.medianHeights.insert(QStringLiteral("PM1"), heights.value(QStringLiteral("PM2")));
        }
        return populations;
    }
    return {};
}

std::vector<Population> PopulationsNamed(const QString& name)
{
    if (name == QLatin1String("sybrath"))
        return SybrathPopulations();
    if (name == QLatin1String("annexin"))
        return AnnexinPopulations();
    if (name == QLatin1String("dna"))
        return DnaContentPopulations();
    if (name == QLatin1String("proliferation"))
        return ProliferationPopulations();
    if (name == QLatin1String("cytotoxicity"))
        return CytotoxicityPopulations();
    if (name == QLatin1String("fragmentation"))
        return FragmentationPopulations();
    if (name == QLatin1String("viability"))
        return ViabilityPopulations();
    if (name == QLatin1String("apoptosis"))
        return ApoptosisPopulations();
    if (name == QLatin1String("quadrants"))
        return QuadrantPopulations();
    if (name == QLatin1String("blood"))
        return DefaultPopulations();
    if (name == QLatin1String("expression"))
        return ProteinExpressionPopulations();
    return {};
}

std::vector<Population> PopulationsNamed(const QString& name, bool early)
{
    if (early)
        if (std::vector<Population> own = EarlyPopulationsNamed(name); !own.empty())
            return own;
    return PopulationsNamed(name);
}

int InstrumentTypeForChannels(int channels)
{
    // Three channels: the blue-laser layout, whose frames keep an unused first channel.
    return channels == 3 ? 1 : ZarvoRawFormat::InstrumentTypeOfChannels(channels);
}

QString CheckOptions(const Options& options)
{
    if (!options.early && InstrumentTypeForChannels(options.channels) == 0)
        return QStringLiteral("Channels must be 14, 8, 6, 5, 4 or 3");
    if (!options.early && options.rate != 40000 && options.rate != 60000 && !IsBlueRate(options.rate))
        return QStringLiteral("Rate must be 40000, 60000, 20000 or 3000");
    if (options.pulses < 0 || options.pulses > kMaxPulses)
        return QStringLiteral("Pulses must be 0 to %1").arg(kMaxPulses);
    if (!std::isfinite(options.eventRate) || options.eventRate <= 0.0)
        return QStringLiteral("Event rate must be above 0");
    if (!std::isfinite(options.noise) || options.noise < 0.0 || options.noise > 10000.0)
        return QStringLiteral("Noise must be 0 to 10000 counts");
    if (options.longPulseEvery < 0)
        return QStringLiteral("Long pulses must be one in 1 or more cells, or 0 for none");
    if (options.populations.empty())
        return QStringLiteral("At least one population is needed");
    double totalWeight = 0.0;
    for (const Population& population : options.populations)
    {
        // The name goes into a CSV field unquoted.
        const bool unsafe =
            std::any_of(population.name.begin(), population.name.end(),
                        [](QChar c) { return c == u',' || c == u'"' || c == u'\r' || c == u'\n'; });
        if (population.name.isEmpty() || unsafe)
            return QStringLiteral("Bad population name \"%1\"").arg(population.name);
        if (!std::isfinite(population.weight) || population.weight < 0.0)
            return QStringLiteral("Bad weight of population %1").arg(population.name);
        totalWeight += population.weight;
        for (double height : population.medianHeights)
        {
            if (!std::isfinite(height) || height < 0.0 || height > 1e6)
                return QStringLiteral("Bad height in population %1").arg(population.name);
        }
    }
    if (!(totalWeight > 0.0) || !std::isfinite(totalWeight))
        return QStringLiteral("Population weights must not all be 0");
    return {};
}

namespace
{
// The recording's cells, baselines and length; false when the options are refused or it would be too long.
bool Plan(const Options& options, Recording& result, double& reach, QString* error)
{
    const QString problem = CheckOptions(options);
    if (!problem.isEmpty())
        return Fail(error, problem);

    const bool early = options.early;
    const int rate = early ? kEarlyRate : options.rate;
    const bool fast = rate == 60000;
    result.instrumentType = InstrumentTypeForChannels(early ? 4 : options.channels);
    const int channels = early ? 4 : options.channels == 3 ? kThreeChannelFrame : options.channels;
    result.channels = channels;
    result.rate = rate;
    result.early = early;
    result.channelNames = early ? QStringList{QStringLiteral("PM3"), QStringLiteral("PM2"), QStringLiteral("PM1"),
                                              QStringLiteral("FSC")}
                                : ZarvoRawFormat::ChannelNames(result.instrumentType);
    for (const Population& population : options.populations)
        result.populationNames << population.name;

    std::mt19937_64 cells(options.seed);
    NormalSource cellNormal(cells);

    result.baselines.resize(channels);
    for (int& baseline : result.baselines)
        baseline = early ? UniformInt(cells, 150, 250)
                         : fast ? -32100 + UniformInt(cells, -20, 20) : UniformInt(cells, 300, 900);

    // The early instrument's slower flow gives pulses of about two samples' sigma at its rate.
    const double nominalSigma = early ? kEarlySigmaFrames : IsBlueRate(rate) ? kBlueSigmaFrames : kSigmaSeconds * rate;
    const double maxSigma = nominalSigma * (1.0 + kSigmaSpread);
    reach = std::ceil(kWindowSigmas * maxSigma + (early ? kLongestPlateau / 2.0 : 0.0));
    const double gain = fast ? kFastRateGain : 1.0;
    const double fscLow = early ? 300.0 : fast ? 3000.0 : 1500.0;
    const double fscHigh = early ? 3500.0 : fast ? 55000.0 : 25000.0;
    const double framesPerEvent = rate / options.eventRate;
    const int master = channels - 1;

    std::vector<double> cumulative;
    double weightSum = 0.0;
    for (const Population& population : options.populations)
        cumulative.push_back(weightSum += population.weight);

    // Per population and channel: median heights at this rate, 0 for channels without pulse.
    std::vector<std::vector<double>> medians(options.populations.size(), std::vector<double>(channels, 0.0));
    for (size_t p = 0; p < options.populations.size(); ++p)
    {
        for (int c = 0; c < channels; ++c)
        {
            const QString& name = result.channelNames[c];
            if (name != QLatin1String("UNUSED"))
                medians[p][c] = options.populations[p].medianHeights.value(name, 0.0) * gain;
        }
    }

    result.pulses.resize(options.pulses);
    double time = kQuietFrames + reach;
    int longPulses = 0;
    const size_t every = options.longPulseEvery > 0 ? size_t(options.longPulseEvery) : 0;
    for (size_t index = 0; index < result.pulses.size(); ++index)
    {
        Pulse& pulse = result.pulses[index];
        time += -std::log(1.0 - Uniform(cells)) * framesPerEvent;
        if (early && every > 0 && index % every == every / 2)
        {
            // Alternately carried across blocks and given up for its length; clear of its neighbours.
            const bool overLong = longPulses++ % 2 == 1;
            pulse.plateauFrames = overLong ? UniformInt(cells, kEarlyMaxPulseWidth + 200, int(kLongestPlateau))
                                           : UniformInt(cells, 1000, kEarlyMaxPulseWidth - 200);
            time += pulse.plateauFrames / 2.0 + reach;
        }
        const double pick = Uniform(cells) * weightSum;
        pulse.population =
            int(std::upper_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin());
        pulse.population = std::min(pulse.population, int(cumulative.size()) - 1);
        pulse.centreFrame = time;
        pulse.sigmaFrames = nominalSigma * (1.0 - kSigmaSpread + 2.0 * kSigmaSpread * Uniform(cells));
        pulse.heights.assign(channels, 0.0);
        const std::vector<double>& median = medians[pulse.population];
        double size = 1.0;
        const double floor = options.populations[pulse.population].fscFloor;
        const double low = floor >= 0.0 ? floor * gain : fscLow;
        for (int draw = 0; draw < kFscDraws; ++draw)
        {
            size = std::exp(options.populations[pulse.population].sizeSigma * cellNormal.Next());
            pulse.heights[master] = median[master] * size * std::exp(kJitterSigma * cellNormal.Next());
            if (pulse.heights[master] >= low && pulse.heights[master] <= fscHigh)
                break;
        }
        if (median[master] > 0.0)
            pulse.heights[master] = std::clamp(pulse.heights[master], low, fscHigh);
        const double ownSigma = options.populations[static_cast<size_t>(pulse.population)].ownSigma;
        for (int c = 0; c < master; ++c)
            pulse.heights[c] = ownSigma > 0.0 ? median[c] * std::exp(ownSigma * cellNormal.Next())
                                              : median[c] * size * std::exp(kJitterSigma * cellNormal.Next());
        if (pulse.plateauFrames > 0.0)
            time += pulse.plateauFrames / 2.0 + reach;
    }

    const double lastFrame = std::ceil(time + reach) + kQuietFrames;
    if (lastFrame * 2.0 * channels > double(kMaxSampleBytes))
        return Fail(error,
                    QStringLiteral("The recording would exceed %1 bytes of samples; raise the event rate "
                                   "or lower the pulse count")
                        .arg(kMaxSampleBytes));
    result.frames = qint64(lastFrame);
    return true;
}

// The planned recording's frames, block by block, to write(samples, frames); false when write refuses.
// Marks the pulses that clipped and those that stand apart.
bool Render(const Options& options, Recording& result, double reach,
            const std::function<bool(const qint16*, int)>& write)
{
    const int channels = result.channels;
    std::mt19937_64 noiseRng(SplitMix64(options.seed));
    NormalSource noise(noiseRng);
    std::vector<double> signal(size_t(kBlockFrames) * channels);
    std::vector<qint16> samples(size_t(kBlockFrames) * channels);
    std::vector<qint64> clippedFrames;
    size_t firstPulse = 0;
    const std::vector<Pulse>& pulses = result.pulses;
    for (qint64 start = 0; start < result.frames; start += kBlockFrames)
    {
        const int count = int(std::min<qint64>(kBlockFrames, result.frames - start));
        for (int f = 0; f < count; ++f)
        {
            double* frame = &signal[size_t(f) * channels];
            for (int c = 0; c < channels; ++c)
                frame[c] = result.baselines[c] + (options.noise > 0.0 ? options.noise * noise.Next() : 0.0);
        }
        while (firstPulse < pulses.size() && pulses[firstPulse].centreFrame + reach < start)
            ++firstPulse;
        for (size_t i = firstPulse; i < pulses.size() && pulses[i].centreFrame - reach < start + count; ++i)
        {
            const Pulse& pulse = pulses[i];
            const double plateau = pulse.plateauFrames / 2.0;
            const double halfWidth = kWindowSigmas * pulse.sigmaFrames + plateau;
            const qint64 from = std::max<qint64>(start, qint64(std::ceil(pulse.centreFrame - halfWidth)));
            const qint64 to =
                std::min<qint64>(start + count - 1, qint64(std::floor(pulse.centreFrame + halfWidth)));
            const double inverse = 1.0 / (2.0 * pulse.sigmaFrames * pulse.sigmaFrames);
            for (qint64 f = from; f <= to; ++f)
            {
                const double d = std::max(0.0, std::abs(f - pulse.centreFrame) - plateau);
                const double q = d * d * inverse;
                const double shape = std::exp(result.early ? -q * q : -q);
                double* frame = &signal[size_t(f - start) * channels];
                for (int c = 0; c < channels; ++c)
                    frame[c] += pulse.heights[c] * shape;
            }
        }
        for (int f = 0; f < count; ++f)
        {
            bool clipped = false;
            for (int c = 0; c < channels; ++c)
            {
                long value = std::lround(signal[size_t(f) * channels + c]);
                // The early instrument's converter has 12 bits.
                const long top = result.early ? kEarlyTop : std::numeric_limits<qint16>::max();
                if (value > top)
                {
                    value = top;
                    clipped = true;
                }
                value = std::max<long>(value, result.early ? 0 : std::numeric_limits<qint16>::min());
                samples[size_t(f) * channels + c] = qint16(value);
            }
            if (clipped)
                clippedFrames.push_back(start + f);
        }
        if (!write(samples.data(), count))
            return false;
    }

    // Pulses are in centre order, so the ones a clipped frame can belong to lie within reach of it.
    for (qint64 frame : clippedFrames)
    {
        auto it = std::lower_bound(result.pulses.begin(), result.pulses.end(), frame - reach,
                                   [](const Pulse& p, double t) { return p.centreFrame < t; });
        for (; it != result.pulses.end() && it->centreFrame <= frame + reach; ++it)
        {
            if (std::abs(frame - it->centreFrame) <= kWindowSigmas * it->sigmaFrames + it->plateauFrames / 2.0)
                it->saturated = true;
        }
    }
    for (size_t i = 0; i < result.pulses.size(); ++i)
    {
        Pulse& pulse = result.pulses[i];
        double nearest = std::numeric_limits<double>::infinity();
        if (i > 0)
            nearest = pulse.centreFrame - result.pulses[i - 1].centreFrame;
        if (i + 1 < result.pulses.size())
            nearest = std::min(nearest, result.pulses[i + 1].centreFrame - pulse.centreFrame);
        pulse.separable = !pulse.saturated && pulse.plateauFrames == 0.0 &&
                          nearest > kSeparationSigmas * pulse.sigmaFrames;
    }
    return true;
}
} // namespace

bool Generate(const Options& options, QIODevice& raw, Recording& recording, QString* error)
{
    Recording result;
    double reach = 0.0;
    if (!Plan(options, result, reach, error))
        return false;
    if (options.header != Options::HeaderForm::None)
    {
        ZarvoRawFormat::Header header;
        const int padding =
            result.early ? (ZarvoRawFormat::BuildHeaderWithNames(header, 4, kEarlyRate, 0, result.channelNames)
                                ? ZarvoRawFormat::WriterPadding(result.instrumentType)
                                : -1)
                         : ZarvoRawFormat::BuildHeader(header, result.instrumentType, result.channels, options.rate, 0);
        if (padding < 0)
            return Fail(error, QStringLiteral("Cannot build the recording header"));
        if (options.header == Options::HeaderForm::Version1000)
            std::memcpy(header.data() + 4, "1000", 4);
        const QByteArray blanks(padding, ' ');
        if (!WriteAll(raw, header.data(), header.size()) || !WriteAll(raw, blanks.constData(), blanks.size()))
            return Fail(error, WriteFailure(raw));
    }
    QByteArray bytes;
    const auto write = [&](const qint16* samples, int frames)
    {
        const int count = frames * result.channels;
        bytes.resize(2 * count);
        uchar* out = reinterpret_cast<uchar*>(bytes.data());
        for (int i = 0; i < count; ++i)
            qToLittleEndian<qint16>(samples[i], out + 2 * i);
        return WriteAll(raw, bytes.constData(), bytes.size());
    };
    if (!Render(options, result, reach, write))
        return Fail(error, WriteFailure(raw));
    recording = std::move(result);
    return true;
}

bool GenerateFrames(const Options& options, std::vector<qint16>& frames, Recording& recording, QString* error)
{
    Recording result;
    double reach = 0.0;
    if (!Plan(options, result, reach, error))
        return false;
    frames.clear();
    frames.reserve(size_t(result.frames) * size_t(result.channels));
    Render(options, result, reach,
           [&](const qint16* samples, int count)
           {
               frames.insert(frames.end(), samples, samples + size_t(count) * size_t(result.channels));
               return true;
           });
    recording = std::move(result);
    return true;
}

QByteArray TruthCsv(const Recording& recording)
{
    QByteArray csv("index,population,centre_frame,sigma_frames,separable,saturated");
    for (int c = 0; c < recording.channels; ++c)
        csv += ",h" + QByteArray::number(c);
    if (recording.early)
        csv += ",plateau_frames";
    csv += '\n';
    for (size_t i = 0; i < recording.pulses.size(); ++i)
    {
        const Pulse& pulse = recording.pulses[i];
        csv += QByteArray::number(qulonglong(i)) + ',' +
               recording.populationNames.value(pulse.population).toLatin1() + ',' +
               QByteArray::number(pulse.centreFrame, 'f', 4) + ',' +
               QByteArray::number(pulse.sigmaFrames, 'f', 4) + ',' + (pulse.separable ? '1' : '0') + ',' +
               (pulse.saturated ? '1' : '0');
        for (double height : pulse.heights)
            csv += ',' + QByteArray::number(height, 'f', 2);
        if (recording.early)
            csv += ',' + QByteArray::number(pulse.plateauFrames, 'f', 0);
        csv += '\n';
    }
    return csv;
}

bool WriteFiles(const Options& options, const QString& rawPath, const QString& truthPath,
                Recording* recording, QString* error)
{
    Recording result;
    QSaveFile raw(rawPath);
    if (!raw.open(QIODevice::WriteOnly))
        return Fail(error, QStringLiteral("%1: %2").arg(rawPath, raw.errorString()));
    if (!Generate(options, raw, result, error))
    {
        raw.cancelWriting();
        return false;
    }
    if (!truthPath.isEmpty())
    {
        QSaveFile truth(truthPath);
        const QByteArray csv = TruthCsv(result);
        if (!truth.open(QIODevice::WriteOnly) || truth.write(csv) != csv.size() || !truth.commit())
        {
            raw.cancelWriting();
            return Fail(error, WriteFailure(truth));
        }
    }
    if (!raw.commit())
        return Fail(error, WriteFailure(raw));
    if (recording)
        *recording = std::move(result);
    return true;
}
} // namespace ZarvoRawGenerator
