/*
 * Feeds recorded frames block by block into the library's buffer pool, calls the acquisition tick
 * by hand after each block, and then copies events, counters and statistics out of the engine into
 * a plain result. The table writer and the truth comparison work on that result alone, so neither
 * needs a running engine. All three rely on the same row layout: the channel heights first, then
 * time, width and area. Failures come back as text in an error string.
 */
#include "detect/CZarvoRecordingDetector.h"

#include "acq/CAcqBuffMgr.h"
#include "detect/CZarvoChannelEngine.h"
#include "engine/CZarvoCellularEventListener.h"
#include "base/ZarvoLibrary.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFile.h"
#include "files/ZarvoRawFormat.h"
#include "runner/CZarvoProtocol.h"
#include "runner/CZarvoProtocolEngine.h"

#include "platform/ZarvoSystem.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>

namespace
{
// Counts the ends of sample the engine reports.
struct EndOfSampleListener : CZarvoCellularEventListener
{
    int ends = 0;
    int BeginUpdateCellularEvents(long, long) override { return 0; }
    int UpdateCellularEvent(long) override { return 0; }
    int EndUpdateCellularEvents() override { return 0; }
    int TerminationCountReached() override
    {
        // Run's feeding loop looks at this count before it queues the next block, which is how the
        // end of the sample stops the stream. The other callbacks do nothing because the events
        // are read from the repository afterwards.
        ++ends;
        return 0;
    }
};

// A null gate stands for all events; Run calls this once that way and once more for the demo gate
// when there is one.
ZarvoGateStatistics statisticsOf(CZarvoAssayEngine& engine, const QString& parameter, CZarvoGate* gate,
                                 const QString& name)
{
    ZarvoGateStatistics s;
    s.gate = name;
    s.count = engine.GetEventCount(gate);
    s.mean = engine.CalculateMean(parameter, gate);
    s.median = engine.CalculateMedian(parameter, gate);
    s.stdev = engine.CalculateStdev(parameter, gate);
    return s;
}

// The plate instrument delivers 32768 bytes per read; with 5, 6 or 14 channels the last four words
// of each read are not samples.
constexpr long kReadSamples = 16384;
} // namespace

// Undoes the scale by proportion alone, so 0 stays 0. On the 10000 scale 9998 gives 30567 counts,
// on the 100000 scale 99998 gives 63335.
double ZarvoDetectedEvents::RawHeight(float value) const
{
    if (linearScale == 10000)
        return value * 30567.0 / 9998.0;
    if (linearScale == 100000)
        return value * 63335.0 / 99998.0;
    // Any other scale: the inverse of the 0.125 that the channel engine applies to 16-bit peaks,
    // so 100 gives 800.
    return value * 8.0;
}

namespace ZarvoRecordingDetector
{
// Checks the recording and the master channel before it touches the library, so those early
// returns have nothing to undo. A failure in the middle of the stream still fills the result with
// what was detected up to then, but the return value is false and the error says why.
bool Run(const QString& recording, const ZarvoDetectionOptions& options, ZarvoDetectedEvents& result)
{
    // A reused result must start empty: frames are added up, statistics are appended, and success
    // is judged by the error being empty.
    result = ZarvoDetectedEvents();
    ZarvoRawFormat::CRawReader reader;
    if (!reader.Open(recording, options.headerlessChannels, options.headerlessRate))
    {
        result.error = reader.ErrorString();
        return false;
    }
    const int channels = reader.ChannelCount();
    const int rate = reader.Rate();
    QStringList names = ZarvoRawFormat::ChannelNames(ZarvoRawFormat::InstrumentTypeOfChannels(channels));
    // A list of three names for five channels gains CH3 and CH4.
    while (names.size() < channels)
        names << QStringLiteral("CH%1").arg(names.size());
    // Surplus names go from the front, so the last ones, and with them the default master
    // channel's, stay in place.
    while (names.size() > channels)
        names.removeFirst();
    // Any negative value picks the last channel: 5 in a six-channel recording.
    const int master = options.masterChannel >= 0 ? options.masterChannel : channels - 1;
    if (master >= channels)
    {
        result.error = QStringLiteral("The master channel %1 is not in a %2-channel recording.").arg(master).arg(channels);
        return false;
    }

    CZarvoLibraryContext& library = CZarvoLibraryContext::Instance();
    // Each InitZarvo13 here is followed by a TerminateZarvo13, the refused one included.
    if (!InitZarvo13())
    {
        TerminateZarvo13();
        result.error = QStringLiteral("An assay is already running. You cannot run more than one assay at a time.");
        return false;
    }
    // Lives outside the inner block, whose end destroys the engine, the protocol and the driver
    // before TerminateZarvo13 is called.
    bool ok = false;
    {
        // Declared before the engine and so destroyed after it, because the engine is handed a
        // pointer to this driver.
        CZarvoRecordingInstrumentDriver driver(channels, rate, options.bitsPerSample);
        CZarvoProtocol sampling(QStringLiteral("Sampling Protocol"));
        CZarvoChannelEngine engine(names);
        if (engine.Initialize(&driver) != 0)
        {
            result.error = QStringLiteral("The assay engine could not be initialised.");
        }
        else
        {
            // As the plate driver does: five-decade (60 kHz) acquisition on the 100000 scale.
            const int scale = rate == 60000 ? 100000 : 10000;
            // A Qt signal reaches only receivers that are already connected, so the scale is
            // announced after the engine has been given the driver.
            driver.Run().AnnounceLinearScale(scale);
            CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
            CZarvoEventRepository* repository = engine.GetActiveEventRepository();
            // Master channel, cut-off and threshold are in place before the protocol starts and
            // before the first block is queued.
            detection->SetMasterChannel(master);
            detection->SetUpsamplingCutoffFrequency(options.preset);
            detection->SetMasterThreshold(options.threshold);
            engine.GetProtocolEngine()->StartProtocol(&sampling, 0);
            result.instrumentType = engine.GetInstrumentType();
            result.pmtMask = engine.GetPMTMask();

            EndOfSampleListener ends;
            // The listener is a local of this branch and must be unregistered before the branch
            // ends, since the engine lives on and is shut down after it.
            engine.RegisterCellularEventListener(&ends);
            engine.SetTerminationCount(options.terminationCount, nullptr);
            CZarvoGate* gate = nullptr;
            // The rectangle's y axis is the channel before the master, so master channel 0 gets no
            // gate and only the statistics of all events.
            if (options.gateRect.size() == 4 && master > 0)
            {
                CZarvoRegionGatingEngine* gating = engine.GetRegionGatingEngine();
                auto* rect = new CZarvoRectRegion();
                rect->SetName(QStringLiteral("Demo"));
                rect->SetEngineAndParameters(gating, CZarvoChannelEngine::HeightName(names[master]),
                                             CZarvoChannelEngine::HeightName(names[master - 1]));
                rect->SetRect(options.gateRect[0], options.gateRect[1], options.gateRect[2], options.gateRect[3]);
                // Once AddRegion has accepted the rectangle it is no longer deleted here; only a
                // refused one is. The gate's R0 means this region, the first one that is added
                // here.
                if (gating->AddRegion(rect) != 0)
                    delete rect;
                else if (gating->CreateGate(QStringLiteral("Demo Gate"), QStringLiteral("R0")) == 0 &&
                         gating->FindGate(QStringLiteral("Demo Gate"), gate) == 0)
                    gate->SetState(true);
            }

            CAcqBuffMgr* pool = library.GetBufferPool();
            // The pool belongs to the library context and not to this engine, so it is reset
            // before the consumer is switched on.
            pool->ResetAllBuffers();
            pool->SetConsumerActive(0, true);
            repository->ClearAllEvents();

            const bool trailing = channels == 5 || channels == 6 || channels == 14;
            // Whole frames only. With 14 channels (16384 - 4) / 14 gives 1170 frames, with 4
            // channels 16384 / 4 gives 4096.
            const long framesPerRead = (kReadSamples - (trailing ? 4 : 0)) / channels;
            std::vector<qint16> frames;
            QElapsedTimer timer;
            timer.start();
            for (;;)
            {
                const qint64 got = reader.ReadFrames(frames, framesPerRead);
                if (got < 0)
                {
                    result.error = reader.ErrorString();
                    break;
                }
                // Frames that were read after the end of the sample are dropped here and are not
                // counted in the result.
                if (got == 0 || ends.ends > 0) // the sample has ended: the instrument stops sending
                    break;
                CAcqBuffer* buffer = pool->GetFreeBuffer();
                if (!buffer)
                {
                    result.error = QStringLiteral("The buffer pool ran dry.");
                    break;
                }
                // The last read may bring fewer frames than asked for, so the copy goes by what
                // was got and not by the block size.
                const long samples = static_cast<long>(got) * channels;
                std::copy(frames.begin(), frames.begin() + samples, buffer->GetData());
                long count = samples;
                if (trailing)
                {
                    // The four extra words are zeroed and counted, so a full read of 5 channels is
                    // 3276 * 5 + 4 = 16384 words, as from the instrument.
                    std::fill(buffer->GetData() + samples, buffer->GetData() + samples + 4, 0);
                    count += 4;
                }
                // The count must be set before the buffer is queued, because from then on it is
                // the consumer's to read.
                buffer->SetCount(count);
                pool->QueueFilledBuffer(buffer);
                // Run by hand in place of a timer, once for each queued block. The end of the
                // sample may be reported from in here and is then seen on the next pass.
                CZarvoAssayEngine::DataAcqTimerProc();
                result.frames += got;
            }
            pool->ProducerStopped();
            // One more tick lets the engine handle what is left now that the producer has stopped.
            if (ends.ends == 0) // after the end of the sample the instrument sends no more
                CZarvoAssayEngine::DataAcqTimerProc();
            pool->SetConsumerActive(0, false);
            // The clock was started before the loop, so the time includes reading the file.
            result.processingSeconds = timer.nsecsElapsed() / 1e9;

            result.channels = names;
            result.rate = rate;
            result.linearScale = scale;
            result.columns = repository->GetNumParameters();
            const int events = repository->GetNumEvents();
            // Widened before the multiplication, so that events times columns is not computed in
            // int.
            result.rows.resize(static_cast<size_t>(events) * result.columns);
            for (int i = 0; i < events; ++i)
            {
                float* row = nullptr;
                repository->GetEvent(i, row);
                // The row is only pointed to in the repository; it is copied because the result
                // outlives the engine.
                std::copy(row, row + result.columns, result.rows.begin() + static_cast<long>(i) * result.columns);
            }
            result.boundedVelocityEvents = repository->GetBoundedVelocityEventCount();
            result.readingsProcessed = repository->GetNumReadingsProcessed();
            result.endOfSample = ends.ends;
            const QString parameter = CZarvoChannelEngine::HeightName(names[master]);
            result.statistics.push_back(statisticsOf(engine, parameter, nullptr, QStringLiteral("All Events")));
            // The gate is still null when none was asked for or when it could not be set up.
            if (gate)
                result.statistics.push_back(statisticsOf(engine, parameter, gate, QStringLiteral("Demo Gate")));
            engine.UnregisterCellularEventListener(&ends);
            result.droppedEvents = repository->GetDroppedEventCount();
            // An error noted by the feeding loop makes the run fail even though the result has
            // been filled.
            ok = result.error.isEmpty();
        }
        // Reached whether or not Initialize succeeded.
        engine.Shutdown();
    }
    TerminateZarvo13();
    return ok;
}

bool WriteEventsCsv(const ZarvoDetectedEvents& events, const QString& path, QString& error)
{
    // Written beside the table's name and put in its place only when whole: a failed write (a full disk)
    // keeps an earlier table under that name as it was, and says why.
    const bool existed = QFileInfo::exists(path);
    // Taken before the write, because the file that replaces the table would otherwise bring the
    // temporary file's permissions with it.
    const QFileDevice::Permissions permissions =
        existed ? QFile(path).permissions() : ZarvoSystem::NewFilePermissions();
    QTemporaryFile beside(CZarvoFile::TemporaryPattern(path));
    if (!beside.open())
    {
        const QString obstacle = ZarvoSystem::WriteObstacle(path);
        error = obstacle.isEmpty() ? beside.errorString() : obstacle;
        return false;
    }
    // Closing keeps the file and its name. The same name is reopened below for writing, while this
    // object goes on owning the removal on every early return.
    beside.close();
    CZarvoFile file;
    if (file.Open(beside.fileName(), ZarvoCreate) != 0)
    {
        error = ZarvoSystem::WriteFailureReason(path);
        return false;
    }
    // The table is as large as the detection's work (a hundred thousand rows of eighteen numbers): each value
    // is formatted by std::to_chars into one buffer, written a block at a time. Fixed notation, 2 decimals,
    // TIME 6.
    std::string text = "event";
    for (const QString& name : events.channels)
        text += ',' + CZarvoChannelEngine::HeightName(name).toStdString();
    text += ",TIME,WIDTH,AREA\n";
    constexpr size_t kBlock = size_t(1) << 20;
    constexpr size_t kLongestRow = 64 * 64;
    // Fullness is checked only at the end of a row, so the text may pass the block size by one
    // row; the reserve covers that without a new allocation.
    text.reserve(kBlock + kLongestRow);
    char number[128];
    auto put = [&](int value) {
        const std::to_chars_result done = std::to_chars(number, number + sizeof number, value);
        text.append(number, done.ptr);
    };
    // Ties round away from zero, as QTextStream's fixed notation (which this table was first written with)
    // rounds them: 3138.625 is "3138.63", where to_chars gives "3138.62". A float's exact decimal form has at
    // most 40 places where a tie can lie, so to_chars at 40 places is exact there, then rounded here.
    auto putTie = [&](double value, int places) {
        const std::to_chars_result done =
            std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 40);
        char* point = std::find(number, done.ptr, '.');
        char* last = point + places;
        // For 3138.625 at 2 places, last points at the 2 and the digit after it is 5, so the 2
        // becomes 3 and the text is cut there.
        if (point + places + 1 < done.ptr && point[places + 1] >= '5')
        {
            // The carry runs left over the nines, across the point, and may need one more digit in front.
            char* digit = last;
            for (; digit >= number && (*digit == '9' || *digit == '.'); --digit)
                if (*digit == '9')
                    *digit = '0';
            // No digit was left to take the carry: the search ran off the front or stopped at the
            // minus sign. The sign, if any, goes first, then the new 1, then the zeros.
            if (digit < number || *digit == '-')
            {
                text.append(number, digit + 1);
                text += '1';
                text.append(digit + 1, last + 1);
                return;
            }
            ++*digit;
        }
        text.append(number, last + 1);
    };
    // Only a tie rounds otherwise than to_chars at the places does: a float times 100 or 10^6 is exact in a
    // double, so the tie shows as a fraction of exactly one half.
    auto putFixed = [&](double value, int places) {
        // 3138.625 * 100 is 313862.5 and goes to putTie; so does a time of 0.0078125, which gives
        // 7812.5 and is written 0.007813.
        const double scaled = value * (places == 6 ? 1e6 : 1e2);
        if (std::fabs(scaled - std::trunc(scaled)) == 0.5)
        {
            putTie(value, places);
            return;
        }
        text.append(number,
                    std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, places).ptr);
    };
    // Writes and empties the text. On failure it leaves the reason in error, which ends the row
    // loop and keeps the table from being replaced.
    auto flush = [&]() {
        try
        {
            file.WriteBlock(text.data(), quint32(text.size()));
        }
        catch (const CZarvoFileException& failure)
        {
            error = failure.GetErrorText();
            text.clear();
            return false;
        }
        text.clear();
        return true;
    };
    // Time is the third column from the end: with four channels there are seven columns and time
    // is column 4.
    const int timeColumn = events.columns - 3;
    for (int i = 0; i < events.EventCount(); ++i)
    {
        const float* row = events.Event(i);
        put(i);
        for (int c = 0; c < events.columns; ++c)
        {
            text += ',';
            // A negative zero is written "0.00", as QTextStream writes it.
            const double value = row[c] == 0.0f ? 0.0 : double(row[c]);
            // NaN and the infinities are spelled out here because the fraction test in putFixed
            // means nothing for them.
            if (std::isnan(value))
                text += "nan";
            else if (std::isinf(value))
                text += value > 0 ? "inf" : "-inf";
            else
                putFixed(value, c == timeColumn ? 6 : 2);
        }
        text += '\n';
        if (text.size() >= kBlock && !flush())
            break;
    }
    // A block that failed inside the loop has left its reason in error, and then the rest is not
    // written.
    bool written = error.isEmpty() && flush();
    // Buffered data may reach the disk only now, so a full disk can show up here after every block
    // seemed to succeed.
    if (written && (!file.flush() || file.error() != QFileDevice::NoError))
    {
        written = false;
        error = ZarvoSystem::WriteFailureReason(path);
    }
    file.close();
    if (written)
    {
        // Set before the swap, so the table never appears under its name with the temporary file's
        // permissions.
        file.setPermissions(permissions);
        if (!CZarvoFile::ReplaceFile(beside.fileName(), path))
        {
            written = false;
            error = ZarvoSystem::WriteFailureReason(path);
        }
    }
    // On the way out the temporary file is removed by its own object, and the earlier table has
    // not been touched.
    if (!written)
        return false;
    // Renamed into place: nothing beside is left to remove.
    beside.setAutoRemove(false);
    error.clear();
    return true;
}

// Works in two passes: each event is first given to at most one pulse, and only when all matches
// are counted are the pulses sorted into found, missed and duplicated and the heights compared.
ZarvoTruthComparison CompareWithTruth(const ZarvoDetectedEvents& events, const QString& truthCsv, int masterChannel,
                                      bool untilLastEvent)
{
    ZarvoTruthComparison cmp;
    QFile file(truthCsv);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        cmp.error = file.errorString();
        return cmp;
    }
    const int channels = static_cast<int>(events.channels.size());
    const int master = masterChannel >= 0 ? masterChannel : channels - 1;
    struct Truth
    {
        double centre;
        bool separable;
        double masterHeight;
        int matches = 0;
    };
    std::vector<Truth> truth;
    QTextStream in(&file);
    const QStringList header = in.readLine().split(',');
    // Columns are found by their names, so their order is free. The height column is the master
    // channel's, such as h3 for channel 3.
    const int centreColumn = header.indexOf(QStringLiteral("centre_frame"));
    const int separableColumn = header.indexOf(QStringLiteral("separable"));
    const int masterColumn = header.indexOf(QStringLiteral("h%1").arg(master));
    if (centreColumn < 0 || separableColumn < 0 || masterColumn < 0)
    {
        cmp.error = QStringLiteral("The truth file lacks centre_frame, separable or h%1.").arg(master);
        return cmp;
    }
    while (!in.atEnd())
    {
        const QStringList f = in.readLine().split(',');
        // Blank or short lines are skipped, which keeps the indexes below in range.
        if (f.size() <= std::max({centreColumn, separableColumn, masterColumn}))
            continue;
        truth.push_back({f[centreColumn].toDouble(), f[separableColumn].toInt() != 0, f[masterColumn].toDouble()});
    }
    // The binary search for each event needs the pulses in order of their centres.
    std::sort(truth.begin(), truth.end(), [](const Truth& a, const Truth& b) { return a.centre < b.centre; });
    if (untilLastEvent && events.EventCount() > 0)
    {
        // The last row is taken as the latest event. At 60000 frames a second an event at 0.5 s
        // keeps pulses up to frame 30002, the 2 being the matching tolerance. Without events
        // nothing is cut and the separable pulses all count as missed.
        const double lastFrame = events.Event(events.EventCount() - 1)[channels] * events.rate + 2.0;
        truth.erase(std::remove_if(truth.begin(), truth.end(), [lastFrame](const Truth& t) { return t.centre > lastFrame; }),
                    truth.end());
    }
    cmp.pulses = static_cast<int>(truth.size());

    // An event belongs to the nearest pulse centre within two frames of its time.
    std::vector<std::pair<int, int>> matches; // event, pulse
    const int timeColumn = channels;
    for (int i = 0; i < events.EventCount(); ++i)
    {
        const double frame = events.Event(i)[timeColumn] * events.rate;
        // Finds the first pulse at or after the event, so the nearest one is either this or the
        // one before it.
        auto it = std::lower_bound(truth.begin(), truth.end(), frame,
                                   [](const Truth& t, double f) { return t.centre < f; });
        int best = -1;
        double bestDistance = 2.0;
        for (auto c : {it, it == truth.begin() ? it : it - 1})
        {
            if (c == truth.end())
                continue;
            const double d = std::fabs(c->centre - frame);
            // A distance of exactly two frames still matches. On a tie the earlier pulse wins
            // because it is tried second: with centres 100 and 102, an event at 101 goes to 100.
            if (d <= bestDistance)
            {
                bestDistance = d;
                best = static_cast<int>(c - truth.begin());
            }
        }
        if (best < 0)
            ++cmp.phantoms;
        else
        {
            // Pulses that are not separable take events too, so an event near one of them is no
            // phantom; they are left out only from the tallies below.
            ++truth[best].matches;
            matches.emplace_back(i, best);
        }
    }
    double errorSum = 0;
    for (const Truth& t : truth)
    {
        if (!t.separable)
            continue;
        ++cmp.separable;
        if (t.matches == 0)
            ++cmp.missed;
        else if (t.matches > 1)
            ++cmp.duplicated;
        else
            ++cmp.found;
    }
    for (const auto& [event, pulse] : matches)
    {
        const Truth& t = truth[pulse];
        // Only pulses with a single event have a height that can be compared, and a true height of
        // zero or less cannot be divided by.
        if (!t.separable || t.matches != 1 || t.masterHeight <= 0)
            continue;
        const double measured = events.RawHeight(events.Event(event)[master]);
        const double error = std::fabs(measured - t.masterHeight) / t.masterHeight;
        cmp.worstMasterError = std::max(cmp.worstMasterError, error);
        errorSum += error;
    }
    // Without a found pulse the mean is 0 and nothing is divided by zero.
    cmp.meanMasterError = cmp.found ? errorSum / cmp.found : 0;
    return cmp;
}
} // namespace ZarvoRecordingDetector
