// zarvo_detect_legacy: runs a headerless recording through the legacy library's event detection in the
// raw-data buffers' blocks, classifies the events with the annexin assay's regions and gates, prints the
// counts, compares with the generator's truth and writes the events as CSV.
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/IZarvoEventListener.h"
#include "legacy/events/ZarvoLegacyParameters.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"
#include "legacy/gating/CZarvoDotPlotMarker.h"
#include "legacy/gating/CZarvoRectRegion.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
// The legacy pool's buffers: 50,000 samples.
constexpr int kBlockSamples = 50000;
// Used twice and meant to agree: the detector is initialised with it, and the truth comparison
// counts pulses with a plateau this long separately.
constexpr int kMaximumEventLength = 5000;

// The detector's way back into this program: it hands over an event's measured values to be stored
// and its log messages to be shown.
class Listener : public IZarvoEventListener
{
public:
    // The unnamed argument is not stored. Linear and logarithmic values go into the same event,
    // which is why the regions can use logarithmic axes later.
    void SetEventParameters(const float* linear, const float* logarithm, int channels, float width, float,
                            float time, CZarvoEvent* event) override
    {
        StoreLegacyEventValues(event, linear, logarithm, channels, width, time);
    }
    // Sent to stderr, so that stdout carries only the counts and the comparison.
    void AddLogEntry(int, const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

// Returns the exit code, so that main can report and leave in one statement. The help shown for a
// wrong number of arguments exits with the same 2.
int Fail(const QString& text)
{
    std::fprintf(stderr, "zarvo_detect_legacy: %s\n", qPrintable(text));
    return 2;
}

// The R numbers in a definition are positions in the engine's region list, so these rows hold only
// as long as PrepareAnnexin adds its regions in the order it does.
struct GateRow
{
    const char* name;
    const char* definition;
};
// The annexin assay's thirteen gates.
constexpr GateRow kAnnexinGates[] = {
    {"Non Excess Debris", "R0"},
    {"Nuclear Debris", "(NOT R1) AND R2"},
    {"Nuclear Debris Dot Plot Gated", "R0 AND (NOT R1) AND R2"},
    {"Late Apoptotic Cells", "R1 AND R2"},
    {"Late Apoptotic Cells Dot Plot Gated", "R0 AND R1 AND R2"},
    {"Live Healthy Cells", "(NOT R1) AND (NOT R2)"},
    {"Live Healthy Cells Dot Plot Gated", "R0 AND (NOT R1) AND (NOT R2)"},
    {"Early Apoptotic Cells", "R1 AND (NOT R2)"},
    {"Early Apoptotic Cells Dot Plot Gated", "R0 AND R1 AND (NOT R2)"},
    {"Annexin V Positive", "R1"},
    {"Annexin V Positive Dot Plot Gated", "R0 AND R1"},
    {"7-AAD Positive", "R2"},
    {"7-AAD Positive Dot Plot Gated", "R0 AND R2"},
};

// Adds the three regions first and the gates after them, because the gate definitions refer to the
// regions by number. Expects an engine without regions; a region already present would shift the
// numbers.
bool PrepareAnnexin(CZarvoRegionGatingEngine& engine)
{
    // Added first and therefore R0, the dot plot gate in the definitions.
    auto* debris = new CZarvoRectRegion;
    debris->SetName("Non Excess Debris");
    debris->Create(&engine, "FSCLogMax", "PM1LogMax");
    engine.AddRegion(debris);
    // Added second and therefore R1.
    auto* annexin = new CZarvoDotPlotMarker;
    annexin->SetName("Annexin V - PE");
    annexin->Create(&engine, "PM1LogMax", "PM2LogMax");
    engine.AddRegion(annexin);
    // Added third and therefore R2. Its axes are those of the annexin marker exchanged, so each
    // marker divides the same plot along the other direction.
    auto* aad = new CZarvoDotPlotMarker;
    aad->SetName("7 - AAD");
    aad->Create(&engine, "PM2LogMax", "PM1LogMax");
    engine.AddRegion(aad);
    for (const GateRow& row : kAnnexinGates)
    {
        auto* gate = new CZarvoGate;
        gate->Create(&engine);
        gate->SetName(row.name);
        // A gate that is refused, for its definition or by the engine, stops the setup, and main
        // then ends the run.
        if (gate->SetDefinition(row.definition) != 0 || engine.AddGate(gate) != 0)
            return false;
    }
    return true;
}

// NAME=VALUES: the region by name or R<n>; X1,Y1,X2,Y2 a rectangle, POSITION@DEGREES (or @DEGREES) a
// dot-plot marker.
bool SetRegion(CZarvoRegionGatingEngine& engine, const QString& setting, QString& error)
{
    const int eq = setting.indexOf(QLatin1Char('='));
    // Catches both a missing equals sign (-1) and an empty name (0).
    if (eq < 1)
    {
        error = QStringLiteral("--region wants NAME=VALUES: %1").arg(setting);
        return false;
    }
    const QString name = setting.left(eq);
    const QString values = setting.mid(eq + 1);
    CZarvoRegion* region = nullptr;
    bool numbered = false;
    // "R1" is looked up by number. A name such as "Rest" starts with R too, but the remainder is
    // no number, so it is looked up by name.
    const int number = name.startsWith(QLatin1Char('R')) ? name.mid(1).toInt(&numbered) : -1;
    if (numbered ? engine.GetRegion(number, region) != 0 : engine.FindRegion(name.toStdString(), region) != 0)
    {
        error = QStringLiteral("no region %1").arg(name);
        return false;
    }
    // The kind of region that was found decides how the values are read, not the look of the
    // values.
    if (auto* rect = dynamic_cast<CZarvoRectRegion*>(region))
    {
        const QStringList f = values.split(QLatin1Char(','));
        // Exactly four numbers are wanted, and the loop stops at the first that does not parse.
        // The rectangle is changed only when all four are good.
        bool ok = f.size() == 4;
        float v[4] = {};
        for (int k = 0; ok && k < 4; ++k)
            v[k] = f[k].toFloat(&ok);
        if (!ok)
        {
            error = QStringLiteral("%1 is a rectangle: X1,Y1,X2,Y2").arg(name);
            return false;
        }
        rect->SetRect(v[0], v[1], v[2], v[3]);
        return true;
    }
    if (auto* marker = dynamic_cast<CZarvoDotPlotMarker*>(region))
    {
        // "120" sets the position only, "@45" the rotation only, and "120@45" both.
        const int at = values.indexOf(QLatin1Char('@'));
        bool ok = true;
        const QString position = at < 0 ? values : values.left(at);
        if (!position.isEmpty())
            marker->SetXIntercept(position.toFloat(&ok));
        if (ok && at >= 0)
        {
            const float degrees = values.mid(at + 1).toFloat(&ok);
            // The permitted range is enforced by the marker itself: a refused angle comes back as
            // a non-zero result and is reported like a number that does not parse.
            ok = ok && marker->SetRotation(degrees) == 0;
        }
        if (!ok)
        {
            error = QStringLiteral("%1 is a dot-plot marker: POSITION@DEGREES, -80 to 80 degrees").arg(name);
            return false;
        }
        return true;
    }
    error = QStringLiteral("%1 takes no values here").arg(name);
    return false;
}

// One simulated pulse. Centre, plateau and sigma are in frames; the last two members are filled in
// by main while it matches events.
struct Truth
{
    double centre = 0;
    double plateau = 0;
    double sigma = 0;
    double height = 0; // FSC
    bool separable = true;
    bool saturated = false;
    int matches = 0;
    // The index of the latest event matched, so it stands for the pulse only when matches is 1; -1
    // while there is none.
    int event = -1;
};

// Appends the pulses of the file and leaves them sorted by centre, which the binary search in main
// depends on. Returns false with a reason when the file cannot be opened or a needed column is
// missing.
bool ReadTruth(const QString& path, std::vector<Truth>& truth, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QTextStream in(&file);
    const QStringList header = in.readLine().split(QLatin1Char(','));
    const int centre = header.indexOf(QStringLiteral("centre_frame"));
    const int sigma = header.indexOf(QStringLiteral("sigma_frames"));
    const int separable = header.indexOf(QStringLiteral("separable"));
    const int saturated = header.indexOf(QStringLiteral("saturated"));
    const int height = header.indexOf(QStringLiteral("h%1").arg(kFscChannel));
    // The one optional column: without it every plateau is taken as 0.
    const int plateau = header.indexOf(QStringLiteral("plateau_frames"));
    if (centre < 0 || sigma < 0 || separable < 0 || saturated < 0 || height < 0)
    {
        error = QStringLiteral("the truth file lacks centre_frame, sigma_frames, separable, saturated or h3");
        return false;
    }
    while (!in.atEnd())
    {
        const QStringList f = in.readLine().split(QLatin1Char(','));
        // A line with fewer fields than the header is skipped, so every column index found above
        // is valid for the lines that remain.
        if (f.size() < header.size())
            continue;
        Truth t;
        t.centre = f[centre].toDouble();
        t.sigma = f[sigma].toDouble();
        t.separable = f[separable].toInt() != 0;
        t.saturated = f[saturated].toInt() != 0;
        t.height = f[height].toDouble();
        t.plateau = plateau >= 0 ? f[plateau].toDouble() : 0.0;
        truth.push_back(t);
    }
    std::sort(truth.begin(), truth.end(), [](const Truth& a, const Truth& b) { return a.centre < b.centre; });
    return true;
}
} // namespace

// Checks all options before it opens the recording, then detects, gates, writes the table and
// compares, each of the last three only if asked for. Bad options, files that cannot be used and
// refused settings end with exit code 2. Missed or doubled pulses do not change the exit code;
// they are only printed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarvo_detect_legacy"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Detect the events of a headerless recording with the legacy library and gate them."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("recording"), QStringLiteral("The recording."));
    QCommandLineOption out({QStringLiteral("o"), QStringLiteral("out")}, QStringLiteral("Events CSV to write."),
                           QStringLiteral("file"));
    QCommandLineOption truthOption(QStringLiteral("truth"), QStringLiteral("Ground-truth CSV to compare with."),
                                   QStringLiteral("file"));
    QCommandLineOption threshold(QStringLiteral("threshold"), QStringLiteral("Master threshold (default 100)."),
                                 QStringLiteral("value"), QStringLiteral("100"));
    QCommandLineOption master(QStringLiteral("master"), QStringLiteral("Master channel (default: last)."),
                              QStringLiteral("n"), QStringLiteral("-1"));
    QCommandLineOption bits(QStringLiteral("bits"), QStringLiteral("Bits per sample, 12 or 16 (default 12)."),
                            QStringLiteral("n"), QStringLiteral("12"));
    QCommandLineOption headerless(QStringLiteral("headerless"),
                                  QStringLiteral("The recording's channel count (4) and rate."),
                                  QStringLiteral("channels,rate"));
    QCommandLineOption upsample(QStringLiteral("upsample"), QStringLiteral("Up-sample eight times first."));
    QCommandLineOption regions(QStringLiteral("regions"), QStringLiteral("The assay's regions and gates: annexin."),
                               QStringLiteral("set"));
    QCommandLineOption region(QStringLiteral("region"),
                              QStringLiteral("Set a region by name or R<n>: X1,Y1,X2,Y2 or POSITION@DEGREES."),
                              QStringLiteral("NAME=VALUES"));
    QCommandLineOption form(QStringLiteral("form"),
                            QStringLiteral("The Zarvo25 form's detection and event list: 2004 or 2003 (default Zarvo30's)."),
                            QStringLiteral("year"));
    QCommandLineOption blockOption(QStringLiteral("block"),
                                   QStringLiteral("Readings per buffer (default 12500, the pool's 50,000 samples)."),
                                   QStringLiteral("readings"), QStringLiteral("12500"));
    parser.addOptions({out, truthOption, threshold, master, bits, headerless, upsample, regions, region, form,
                       blockOption});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    bool ok = false;
    // Only the number format is checked here; the range is left to the detector, which may refuse
    // the value further down.
    const int thresholdValue = parser.value(threshold).toInt(&ok);
    if (!ok)
        return Fail(QStringLiteral("--threshold wants a number"));
    const int bitsValue = parser.value(bits).toInt(&ok);
    if (!ok || (bitsValue != 12 && bitsValue != 16))
        return Fail(QStringLiteral("--bits is 12 or 16"));
    const QStringList layout = parser.value(headerless).split(QLatin1Char(','));
    int rate = 0;
    // The order matters: the number of parts is tested before either part is read, and the comma
    // operator makes the conversion set ok before ok is tested.
    if (!parser.isSet(headerless) || layout.size() != 2 || layout[0] != QLatin1String("4") ||
        (rate = layout[1].toInt(&ok), !ok) || rate <= 0)
        return Fail(QStringLiteral("--headerless 4,RATE is required: the legacy recordings have four channels"));
    constexpr int channels = 4;
    int masterChannel = parser.value(master).toInt(&ok);
    // -1 is let through as the default and becomes channel 3 below.
    if (!ok || masterChannel >= channels || masterChannel < -1)
        return Fail(QStringLiteral("--master is 0 to 3"));
    if (masterChannel < 0)
        masterChannel = channels - 1;
    if (parser.isSet(regions) && parser.value(regions) != QLatin1String("annexin"))
        return Fail(QStringLiteral("--regions knows annexin"));
    // The regions exist only once the assay's set has been created, so there would be nothing to
    // change.
    if (parser.isSet(region) && !parser.isSet(regions))
        return Fail(QStringLiteral("--region needs --regions"));
    EZarvoLegacyForm legacyForm = EZarvoLegacyForm::Zarvo30;
    if (parser.isSet(form))
    {
        if (parser.value(form) == QLatin1String("2004"))
            legacyForm = EZarvoLegacyForm::Zarvo25;
        else if (parser.value(form) == QLatin1String("2003"))
            legacyForm = EZarvoLegacyForm::Zarvo25_2003;
        else
            return Fail(QStringLiteral("--form is 2004 or 2003"));
        if (parser.isSet(upsample))
            return Fail(QStringLiteral("the Zarvo25 forms do not up-sample"));
    }
    const int block = parser.value(blockOption).toInt(&ok);
    // The upper limit is 50000 * 4 = 200000 readings. The default of 12500 readings of four
    // channels makes 50,000 samples.
    if (!ok || block < 1 || block > kBlockSamples * 4)
        return Fail(QStringLiteral("--block is 1 to 200000 readings"));
    // Installed before the classes are asked for, so that the event list and the detector created
    // from them belong to the chosen form.
    InstallZarvoLegacyForm(legacyForm);
    const CZarvoLegacyClasses& classes = CZarvoLegacyClasses::Current();

    QFile file(parser.positionalArguments().first());
    if (!file.open(QIODevice::ReadOnly))
        return Fail(file.fileName() + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();
    // A frame is 8 bytes, and the division drops an incomplete one at the end: 8005 bytes give
    // 1000 frames.
    const int frames = int(bytes.size() / (2 * channels));
    std::vector<short> samples(size_t(frames) * channels);
    // Samples are put together low byte first, whatever the host's byte order: 0x34 then 0x12
    // gives 0x1234. Going through quint8 keeps a low byte of 0x80 or more from spreading its sign
    // into the high byte.
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = short(quint16(quint8(bytes[int(2 * k)])) | quint16(quint8(bytes[int(2 * k + 1)])) << 8);

    // Declared before the detector and so destroyed after it, because the detector is given a
    // pointer to this list.
    const std::unique_ptr<CZarvoEventRepository> ownRepository(classes.CreateEventRepository());
    CZarvoEventRepository& repository = *ownRepository;
    if (repository.Create(kLegacyParameterCount) != 0)
        return Fail(QStringLiteral("no memory for the event list"));
    // The names are set before any region is made, since the regions choose their axes by
    // parameter name.
    for (int n = 0; n < kLegacyParameterCount; ++n)
        repository.SetParameterName(n, kLegacyParameters[n].name, kLegacyParameters[n].shortName);
    Listener listener;
    const std::unique_ptr<CZarvoEventDetection> ownDetection(classes.CreateEventDetection());
    CZarvoEventDetection& detection = *ownDetection;
    // The detector gets its event list, layout and listener first; the master channel, up-sampling
    // and threshold are set on it afterwards, and all of it before the first sample goes in.
    detection.Initialize(&repository, channels, channels, kMaximumEventLength, bitsValue, &listener);
    detection.SetMasterChannel(masterChannel);
    if (parser.isSet(upsample))
        detection.EnableUpsampling(true);
    if (detection.SetMasterThreshold(thresholdValue) != 0)
        return Fail(QStringLiteral("--threshold is -1 to 4095"));
    // The baselines are taken from the first block only, or from the whole recording when that is
    // shorter, and before any detection.
    detection.FindBaseline(samples.data(), std::min(frames, block));
    // The same detector object takes all blocks in order, so an event that runs over the edge of a
    // block can be carried on. A recording of 30000 frames goes in as 12500, 12500 and 5000.
    for (int first = 0; first < frames; first += block)
        detection.DetectEvents(samples.data() + size_t(first) * channels, std::min(block, frames - first));
    const int count = repository.GetNumEvents();
    std::printf("baselines: %d %d %d %d\n", detection.GetBaselineValue(0), detection.GetBaselineValue(1),
                detection.GetBaselineValue(2), detection.GetBaselineValue(3));
    std::printf("events: %d of %d frames\n", count, frames);

    CZarvoRegionGatingEngine engine;
    engine.SetEventRepository(&repository);
    if (parser.isSet(regions))
    {
        if (!PrepareAnnexin(engine))
            return Fail(QStringLiteral("the annexin gates were refused"));
        QString error;
        // Settings are applied before the events are evaluated, so that the counts and the masks
        // in the table follow the changed regions.
        for (const QString& setting : parser.values(region))
            if (!SetRegion(engine, setting, error))
                return Fail(error);
        // The range includes its last index, so an empty list would ask for 0 to -1.
        if (count > 0)
        {
            // Regions come before gates, because a gate's condition is a combination of region
            // conditions.
            engine.EvaluateRegionsForEvents(0, count - 1);
            engine.EvaluateGatesForEvents(0, count - 1);
        }
        // Both vectors start at zero and have one counter for each region or gate, in the order of
        // the engine's numbers.
        std::vector<int> regionCounts(size_t(engine.GetNumRegions())), gateCounts(size_t(engine.GetNumGates()));
        for (int i = 0; i < count; ++i)
        {
            CZarvoEvent* event = nullptr;
            repository.GetEvent(i, event);
            for (size_t n = 0; n < regionCounts.size(); ++n)
                regionCounts[n] += event->GetRegionCondition(int(n));
            for (size_t n = 0; n < gateCounts.size(); ++n)
                gateCounts[n] += event->GetGateCondition(int(n));
        }
        for (size_t n = 0; n < regionCounts.size(); ++n)
        {
            CZarvoRegion* r = nullptr;
            engine.GetRegion(int(n), r);
            std::printf("region R%zu \"%s\": %d\n", n, r->Name().c_str(), regionCounts[n]);
        }
        for (size_t n = 0; n < gateCounts.size(); ++n)
        {
            CZarvoGate* g = nullptr;
            engine.GetGate(int(n), g);
            std::printf("gate G%zu \"%s\": %d\n", n, g->Name().c_str(), gateCounts[n]);
        }
    }

    if (parser.isSet(out))
    {
        QFile csv(parser.value(out));
        if (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(csv.fileName() + QStringLiteral(": ") + csv.errorString());
        QByteArray text("index");
        // The header and the rows both follow the order of the legacy parameter list, so the two
        // stay in step.
        for (const ZarvoLegacyParameter& p : kLegacyParameters)
            text += QByteArray(",") + p.name;
        text += ",regions,gates\n";
        char field[64];
        for (int i = 0; i < count; ++i)
        {
            CZarvoEvent* event = nullptr;
            repository.GetEvent(i, event);
            text += QByteArray::number(i);
            for (int n = 0; n < kLegacyParameterCount; ++n)
            {
                // Nine significant digits are enough to read the same float back.
                std::snprintf(field, sizeof field, ",%.9g", double(event->Values()[n]));
                text += field;
            }
            text += ',' + QByteArray::number(event->RegionMask()) + ',' + QByteArray::number(event->GateMask()) + '\n';
        }
        // The whole table goes out in one write. The size comparison catches a partial write, and
        // the flush catches an error that shows only when the buffer is emptied.
        if (csv.write(text) != text.size() || !csv.flush())
            return Fail(csv.fileName() + QStringLiteral(": ") + csv.errorString());
    }

    if (parser.isSet(truthOption))
    {
        std::vector<Truth> truth;
        QString error;
        if (!ReadTruth(parser.value(truthOption), truth, error))
            return Fail(error);
        // An event belongs to the nearest pulse whose extent (its plateau and four sigmas each side, and the
        // up-sampler's four readings of delay) holds its time.
        int phantoms = 0;
        for (int i = 0; i < count; ++i)
        {
            CZarvoEvent* event = nullptr;
            repository.GetEvent(i, event);
            // Value 6 is the event's time. It is compared with the pulse centres directly and is
            // therefore counted in frames, not in seconds.
            const double time = event->Values()[6];
            // Finds the first pulse centred at or after the event. The loop below starts one pulse
            // earlier, if there is one, since the nearest centre may lie on either side.
            auto it = std::lower_bound(truth.begin(), truth.end(), time,
                                       [](const Truth& t, double v) { return t.centre < v; });
            Truth* best = nullptr;
            double bestDistance = 0;
            for (auto c = it == truth.begin() ? it : it - 1; c != truth.end() && c <= it + 1 && c != truth.end(); ++c)
            {
                // Each pulse has its own reach: with a plateau of 100 and a sigma of 5 it is 50 +
                // 20 + 6 = 76 frames to each side.
                const double reach = c->plateau / 2 + 4 * c->sigma + 6;
                const double d = std::fabs(c->centre - time);
                // The first pulse in reach is taken and gives way only to a strictly nearer one,
                // so on a tie the earlier pulse keeps the event.
                if (d <= reach && (!best || d < bestDistance))
                {
                    best = &*c;
                    bestDistance = d;
                }
            }
            if (!best)
            {
                ++phantoms;
                continue;
            }
            // Several events may fall to one pulse; it then counts as doubled below.
            ++best->matches;
            best->event = i;
        }
        int considered = 0, found = 0, missed = 0, doubled = 0, longOnes = 0, longFound = 0, heights = 0;
        int across = 0, acrossOnce = 0;
        double worst = 0, sum = 0;
        for (const Truth& t : truth)
        {
            // Pulses with a plateau at or above the detector's length limit are kept out of the
            // other tallies. For them one event or more counts as found.
            if (t.plateau >= kMaximumEventLength)
            {
                ++longOnes;
                longFound += t.matches > 0;
                continue;
            }
            if (!t.separable)
                continue;
            // From here on each pulse ends up in exactly one of missed, doubled and found, so the
            // three add up to this number.
            ++considered;
            const double reach = t.plateau / 2 + 3 * t.sigma;
            // The pulse crosses an edge when its two ends fall into different blocks. With blocks
            // of 12500, a centre at 12490 and a reach of 15, the ends 12475 and 12505 lie in
            // blocks 0 and 1.
            if (std::floor((t.centre - reach) / block) != std::floor((t.centre + reach) / block))
            {
                ++across;
                // The comparison adds 1 or 0. Set against the number of crossing pulses, this
                // shows whether the block edges cost events.
                acrossOnce += t.matches == 1;
            }
            if (t.matches == 0)
                ++missed;
            else if (t.matches > 1)
                ++doubled;
            else
            {
                ++found;
                // A saturated pulse has no measured peak to hold against its true height, and a
                // height of zero could not be divided by. Such pulses still count as found.
                if (!t.saturated && t.height > 0)
                {
                    CZarvoEvent* event = nullptr;
                    repository.GetEvent(t.event, event);
                    // Value 0 is compared with the true FSC height. The pulse has exactly one
                    // match here, so its event index is valid.
                    const double error = std::fabs(event->Values()[0] - t.height) / t.height;
                    worst = std::max(worst, error);
                    sum += error;
                    ++heights;
                }
            }
        }
        std::printf("truth: %zu pulses, %d separable shorter than %d frames: %d found once, %d missed, %d doubled; "
                    "%d longer: %d found; %d phantoms\n",
                    truth.size(), considered, kMaximumEventLength, found, missed, doubled, longOnes, longFound,
                    phantoms);
        std::printf("across blocks: %d pulses, %d found once\n", across, acrossOnce);
        // The errors are fractions and are printed as percentages: 0.025 is shown as 2.50. Without
        // any height compared both figures are 0.
        std::printf("FSC heights: mean error %.2f %%, worst %.2f %% over %d pulses\n",
                    heights ? 100 * sum / heights : 0.0, 100 * worst, heights);
    }
    return 0;
}
