// Demo ".RAW" recordings with named cell populations, and the ground truth of every pulse in them.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <vector>

namespace ZarvoRawGenerator
{
struct Population
{
    QString name;
    double weight = 1.0;
    // By channel name: median height in raw counts above baseline at 40,000 samples per second.
    QHash<QString, double> medianHeights;
    // Above 0: the channels besides FSC vary by this log-normal sigma alone, not with the cell's size (a
    // stain whose amount does not follow the cell's size, such as DNA content).
    double ownSigma = 0.0;
    // The log-normal size factor's sigma, common to all channels of a cell (dye-dilution generations are
    // told apart only when their cells vary little in size).
    double sizeSigma = 0.25;
    // At or above 0: the lowest FSC height drawn instead of the generator's 1,500 counts (debris that
    // triggers on a fluorescence channel can be far smaller).
    double fscFloor = -1.0;
};

std::vector<Population> DefaultPopulations();
// Cells of a protein-expression assay on the eight detectors: none, low and high expression of a green
// reporter, a decade apart, each with its own forward scatter.
std::vector<Population> ProteinExpressionPopulations();
// Cells of an apoptosis-enzyme assay: live cells (substrate and dead-cell dye dim), apoptotic cells (the
// substrate cleaved: bright on YLW and GRN) and dead cells (bright on both and on RED), half, 30 % and 20 %.
std::vector<Population> ApoptosisPopulations();
// Cells of the early plate instrument on its four detectors PM3, PM2, PM1 and FSC, in 12-bit counts.
std::vector<Population> EarlyPlatePopulations();
// Cells of the five-parameter expression assay, each in its own quadrant of both colour plots: on
// YLW/RED dim (30 %), yellow only (25 %), red only (25 %) and both (20 %); green is bright in the first and
// last, so on YLW/GRN they lie upper left, lower right, lower left and upper right. Dim is 60 counts,
// bright 1500 (1.4 decades apart); forward and side scatter alike for all.
std::vector<Population> QuadrantPopulations();
// Cells of the mitochondrial-potential assay on JC-1 green (PM3, GRN), JC-1 orange (PM1, YLW) and 7-AAD
// (PM2, RED): polarised (orange bright, green dim, 40 %), depolarised (green bright, orange dim, 30 %),
// dead (all three dyes bright, 20 %) and debris low on forward scatter (10 %); names of the blue-laser and
// the early plate channels alike, heights that fit the early plate's 12 bits.
std::vector<Population> SybrathPopulations();
// Cells of a membrane-marker apoptosis assay on the blue layout: annexin on YEL (PM1) against 7-AAD on RED
// (PM2): live (both dim, 40 %), early apoptotic (annexin bright, 25 %), late apoptotic (both bright, 15 %),
// nuclear debris (7-AAD bright, 10 %), dim 6 counts and bright 150 (1.4 decades apart; at the blue builds'
// 500 V they read about 100 and 2500), at FSC 8000; and
// excess debris (10 %) of both dyes dim at FSC 1800.
std::vector<Population> AnnexinPopulations();
// Cells of a DNA-content assay on the blue layout, DNA on RED (PM2) with a 2.5 % spread: G0/G1 at 300
// counts (55 %), S phase at 375, 420 and 465 (8 % each, named "S"), G2/M at twice G0/G1 (21 %), all at
// FSC 8000; and debris (10 % of all) at FSC 1800 spread widely along RED.
std::vector<Population> DnaContentPopulations();
// Cells of the proliferation assay on the blue-laser layouts: the green dye (GRN, PM3) at full strength in
// resting cells, at half and a quarter in the second and third generation, and dead cells bright on RED
// (PM2) with resting green; 35, 25, 20 and 20 %, varying little in size.
std::vector<Population> ProliferationPopulations();
// The same assay on the early plate instrument's PM3, PM2, PM1 and FSC (12-bit counts): full, half and
// quarter dye, PM2-bright dead cells and forward-scatter-dim debris; 30, 25, 20, 15 and 10 %.
std::vector<Population> EarlyProliferationPopulations();
// Cells of a cytotoxicity assay: effector and target cells, the targets bright on their label (YEL on
// three channels, GRN on five), the dead ones bright on the dead-cell dye (RED): live effectors (40 %),
// live targets (25 %), dead targets (15 %), dead effectors (10 %), dim 6 and bright 150 at FSC 8000 (read at
// 500 V, GRN comes out some four times brighter than YEL at 400); and debris (10 %) of both dim at FSC 1800.
std::vector<Population> CytotoxicityPopulations();
// Cells of a DNA-fragmentation assay on YEL (PM1), each 8 % wide: non-apoptotic at 10 (45 %), apoptotic 1
// at 40 (25 %), apoptotic 2 at 150 (20 %), their forward scatter falling from 8000 to 6000; and debris
// (10 %) at YEL 0.5 trailing widely down forward scatter from 1500.
std::vector<Population> FragmentationPopulations();
// Cells of a viability count on the blue layout, all bright on the nuclear dye (RED, PM2) that triggers:
// debris far down forward scatter (12.5 %), live (50 %), apoptotic (17 %) and dead cells (21 %) a decade
// apart each on the viability dye (YEL, PM1), each channel varying on its own by 0.12 decades.
std::vector<Population> ViabilityPopulations();
// "blood" (the default populations), "expression", "apoptosis", "quadrants", "sybrath", "annexin", "dna",
// "proliferation", "cytotoxicity", "fragmentation" or "viability"; empty for any other name.
std::vector<Population> PopulationsNamed(const QString& name);
// The early plate instrument's sets: "cells" (the default) or "brastel", "expression" (the single-pair
// set: PM1- and PM2-positive cells by name, "PM1+PM2-" and so on), "zod" (the apoptosis-enzyme quadrants
// and debris), "cd4" (CD3 on PM2, CD4 on PM1, debris), "expression4" (the four-parameter set: positive or
// negative on each of PM1 to PM3, "PM1+PM2-PM3+" and so on), "cytotoxicity" and "quadrants" (the CFSE dyes,
// the first on PM1; "-pm3": on PM3), and "annexin", "dna", "fragmentation"
// and "viability" moved onto PM1 and PM2; empty for any other name.
std::vector<Population> EarlyPopulationsNamed(const QString& name);
// The cells of a name for the early plate (its own sets first, then the named set, whose channel names fit
// both instruments) or for the others.
std::vector<Population> PopulationsNamed(const QString& name, bool early);

// Cells per second unless asked otherwise. The early plate's wider pulses need fewer: at 500 two in three lie
// within 12 sigmas of a neighbour, at 20 some four in a hundred.
constexpr double kDefaultEventRate = 500.0;
constexpr double kEarlyEventRate = 20.0;

struct Options
{
    // 3: the blue-laser three-channel layout, frames of an unused channel, RED, YEL and FSC.
    int channels = 14;
    // 40000 or 60000; the blue-laser instruments' 20000 and 3000 give pulses of about five samples.
    int rate = 40000;
    int pulses = 3000;
    double eventRate = kDefaultEventRate;
    quint64 seed = 1;
    double noise = 2.0;
    std::vector<Population> populations = DefaultPopulations();
    // The recording's header: the current one ("1001"), the refused older version "1000", or none at all
    // (frames from the first byte, as the five-parameter instruments recorded).
    enum class HeaderForm
    {
        Current,
        Version1000,
        None,
    };
    HeaderForm header = HeaderForm::Current;
    // The early plate instrument: channels PM3, PM2, PM1, FSC at 20,000 samples per second, 12-bit
    // samples, wider pulses; one cell in longPulseEvery is a long plateau, alternately shorter and longer
    // than kEarlyMaxPulseWidth. Channel count and rate are then fixed.
    bool early = false;
    // With early: one cell in this many is a long plateau (0: none). Each holds some 0.55 s of the recording
    // (its plateau and the quiet frames clear of its neighbours), so the recording's mean rate is
    // 100 / (100 / eventRate + 0.55) cells a second with the default, eventRate itself with none.
    int longPulseEvery = 100;
};

constexpr int kEarlyRate = 20000;
constexpr int kEarlyMaxPulseWidth = 5000;

struct Pulse
{
    int population = 0;
    double centreFrame = 0.0;
    double sigmaFrames = 0.0;
    bool separable = false;
    bool saturated = false;
    // Frames at full height in the middle of a long pulse (0: a plain Gaussian pulse).
    double plateauFrames = 0.0;
    std::vector<double> heights;
};

struct Recording
{
    int instrumentType = 0;
    int channels = 0;
    int rate = 0;
    qint64 frames = 0;
    QStringList channelNames;
    QStringList populationNames;
    std::vector<int> baselines;
    std::vector<Pulse> pulses;
    bool early = false;
};

constexpr int kQuietFrames = 2000;
constexpr int kMaxPulses = 1000000;
constexpr qint64 kMaxSampleBytes = qint64(1) << 32;

// 0 for a channel count no instrument has.
int InstrumentTypeForChannels(int channels);
// Empty when the options can be generated.
QString CheckOptions(const Options& options);
// Writes header and padding (unless the options ask for none) and frames to raw.
bool Generate(const Options& options, QIODevice& raw, Recording& recording, QString* error);
// The frames alone, frames x channels samples, as Generate writes them.
bool GenerateFrames(const Options& options, std::vector<qint16>& frames, Recording& recording, QString* error);
QByteArray TruthCsv(const Recording& recording);
// An empty truthPath writes no truth file. Existing files are replaced only once complete.
bool WriteFiles(const Options& options, const QString& rawPath, const QString& truthPath,
                Recording* recording, QString* error);
} // namespace ZarvoRawGenerator
