/*
 * Builds the files, signals and settings that the generation tests feed to the engines. The file
 * helpers start from the minimal data set of Target, let a repository, an engine or a callback
 * write into it, and return the raw bytes, in which KeywordIn then looks up single values.
 * PulseSignal makes the matching sample input, and RoundTripSettings drives a whole session from
 * written to restored detector settings. Failures inside most helpers are reported as test
 * expectations, so a caller gets a result even when a step failed.
 */
#include "GenerationTestFiles.h"

#include "engine/CZarvoAssayEngine.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Pads with blanks on the left but does not cut: a number longer than width would shift the fields
// behind it. Field(58, 8) is six blanks and "58".
QByteArray Field(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, ' ');
}
} // namespace

QByteArray Target(int parameters)
{
    // The leading "/" makes the slash the delimiter of this TEXT, which is what KeywordIn searches
    // for.
    const QByteArray text = "/$NEXTDATA/         0/$PAR/" + QByteArray::number(parameters) + "/";
    // The version and its blanks take 10 bytes and the six offsets 48, so TEXT starts at byte 58.
    // The end offset names the last byte, not the one after it: a TEXT of 29 bytes ends at 57 + 29
    // = 86. The four zeros are the DATA and ANALYSIS offsets, as the target has neither.
    return "FCS3.0    " + Field(58, 8) + Field(57 + text.size(), 8) + Field(0, 8) + Field(0, 8) + Field(0, 8) +
           Field(0, 8) + text;
}

namespace
{
QByteArray WrittenTarget(CZarvoEventRepository& r, bool events)
{
    // The directory and its file vanish when this function returns; the bytes are read before
    // that.
    QTemporaryDir dir;
    const QString path = dir.filePath("p.fcs");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // $PAR comes from the repository itself, so the target agrees with the parameters about to be
    // written.
    out.write(Target(r.GetNumParameters()));
    out.close();
    CZarvoFCSFile file;
    EXPECT_EQ(file.Open(path, ZarvoUpdate), 0);
    EXPECT_EQ(events ? r.WriteEventsFCS(&file) : r.WriteEventParameters(&file), 0);
    // Closed before the file is read through a second handle, so that the bytes on disk are
    // complete.
    file.close();
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}
} // namespace

QByteArray WriteEvents(CZarvoEventRepository& r)
{
    return WrittenTarget(r, true);
}

std::string KeywordIn(const QByteArray& bytes, const QByteArray& keyword)
{
    // The first match in the whole file counts, and the slashes on both sides keep $P1 from
    // matching inside $P10.
    const qsizetype at = bytes.indexOf("/" + keyword + "/");
    if (at < 0)
        return "none";
    // Skips the keyword and its two slashes: in "/$PAR/7/" the value starts six bytes after the
    // match and the result is "[7]". An empty value gives "[]", which stays distinct from "none".
    const qsizetype from = at + keyword.size() + 2;
    return "[" + bytes.mid(from, bytes.indexOf('/', from) - from).toStdString() + "]";
}

QByteArray WriteParameters(CZarvoEventRepository& r)
{
    return WrittenTarget(r, false);
}

QByteArray WrittenInto(const QString& path, const std::function<void(CZarvoFCSFile&)>& write)
{
    // Opening for writing empties a file already at path. Unlike the temporary targets above, this
    // file stays there for the caller.
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Target(1));
    out.close();
    {
        // The inner block ends the file object's life before the bytes are read back.
        CZarvoFCSFile file;
        EXPECT_EQ(file.Open(path, ZarvoUpdate), 0);
        write(file);
    }
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}

QByteArray WrittenKeywords(CZarvoAssayEngine& engine, const QString& path)
{
    return WrittenInto(path, [&engine](CZarvoFCSFile& file) { EXPECT_EQ(engine.BeginWriteFCS(&file), 0); });
}

std::vector<short> PulseSignal(long frames, const std::vector<TestPulse>& pulses, const double (&level)[4])
{
    constexpr int channels = 4;
    // Summed in double, so overlapping pulses are neither rounded nor clipped until all of them
    // are in. Sample c of frame i is at i * 4 + c.
    std::vector<double> v(static_cast<size_t>(frames) * channels);
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[static_cast<size_t>(i) * channels + c] = level[c];
    // Ten sigma each side is enough, as the Gaussian has fallen to about 2e-22 there. A centre of
    // 200 and a sigma of 3 touch frames 170 to 230; the limits also keep a pulse near either end
    // inside the signal.
    for (const TestPulse& p : pulses)
        for (long i = std::max(0L, static_cast<long>(p.centre - 10 * p.sigma));
             i < std::min(frames, static_cast<long>(p.centre + 10 * p.sigma) + 1); ++i)
        {
            // This is 1 at the centre, so heights are added in full on top of the level. Sigma
            // must not be zero.
            const double g = std::exp(-0.5 * (i - p.centre) * (i - p.centre) / (p.sigma * p.sigma));
            for (int c = 0; c < channels; ++c)
                v[static_cast<size_t>(i) * channels + c] += p.heights[c] * g;
        }
    // Clamping comes before the cast, so too high a sum stays at 32767, like a saturated
    // converter, instead of wrapping to a negative sample.
    std::vector<short> out(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<short>(std::lround(std::clamp(v[i], -32768.0, 32767.0)));
    return out;
}

int PrepareSevenParameters(CTestAssayEngine& engine)
{
    CZarvoEventRepository* r = engine.GetActiveEventRepository();
    if (r->Create(7, false) != 0)
        return 1;
    // The order fixes the columns in which tests read an event: 0 to 3 heights, 4 TIME, 5 width, 6
    // area. The two flags below are true for column 6 and column 5 respectively.
    const char* names[] = {"FL3-P", "FL2-P", "FL1-P", "FS-P", "TIME", "FS-W", "FS-A"};
    for (int i = 0; i < 7; ++i)
        r->SetParameterName(i, QString("P%1").arg(i), names[i], i == 6, i == 5);
    return 0;
}

int CFuzzEdits::Pick(int n)
{
    // n must be at least 1. Each draw advances the generator, so adding or reordering draws
    // changes every later edit of the same seed.
    return std::uniform_int_distribution<int>(0, n - 1)(m_random);
}

QByteArray CFuzzEdits::Mutated(QByteArray bytes, int maxEdits, const char* typed, const char* inserted,
                               bool hugeNumbers)
{
    const int edits = 1 + Pick(maxEdits);
    const int typedCount = static_cast<int>(std::strlen(typed));
    const int insertedCount = static_cast<int>(std::strlen(inserted));
    // Removals can empty the array, and there is then no position left to pick.
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e)
    {
        const int at = Pick(int(bytes.size()));
        // The wider range with hugeNumbers also changes the draws, so a seed gives different edits
        // with and without it.
        switch (Pick(hugeNumbers ? 5 : 4))
        {
        case 0:
            bytes[at] = char(Pick(256));
            break;
        case 1:
            bytes[at] = typed[Pick(typedCount)];
            break;
        case 2:
            // Near the end fewer bytes go, as the removal stops at the last one.
            bytes.remove(at, 1 + Pick(4));
            break;
        case 3:
            bytes.insert(at, QByteArray(1 + Pick(3), inserted[Pick(insertedCount)]));
            break;
        default:
            // A huge number where a number stands.
            if (bytes[at] >= '0' && bytes[at] <= '9')
                bytes.insert(at, "99999999");
            // On a byte that is no digit this edit is used up without a change; on the "1" of "12"
            // it gives "9999999912".
            break;
        }
    }
    return bytes;
}

SettingsRoundTrip RoundTripSettings(CZarvoAssayEngine& engine, CTestRunDriver& run, const QString& path)
{
    SettingsRoundTrip result;
    // The changed values lie outside all written ones (gains 3 to 56, voltages 400 to 760), so a
    // setting that reading fails to restore shows up.
    const auto set = [&run](bool written) {
        for (int pd = 0; pd < 2; ++pd)
            run.SetPDGain(pd, written ? SettingsRoundTrip::PdGain(pd) : SettingsRoundTrip::kChangedGain);
        for (int pmt = 0; pmt < 13; ++pmt)
        {
            run.SetPMGain(pmt, written ? SettingsRoundTrip::PmGain(pmt) : SettingsRoundTrip::kChangedGain);
            run.SetPMHighVoltage(pmt, written ? SettingsRoundTrip::Volts(pmt) : SettingsRoundTrip::kChangedVolts);
        }
    };
    run.SetHighCalibrationVoltage(1, true);
    set(true);
    CZarvoPersistenceEngine* files = engine.GetPersistenceEngine();
    CZarvoFCSSession* session = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Without a session the caller gets no keywords and zeros for all settings, besides the
    // reported failure.
    if (files->OpenFCSSession(name.constData(), ZarvoAppend, session, false, false) != 0 || !session)
    {
        ADD_FAILURE() << "no session at " << path.toStdString();
        return result;
    }
    EXPECT_EQ(files->AppendFCSDataset(session, true), 0);
    for (int p = 1; p <= 13; ++p)
        for (const char* kind : {"G", "V"})
        {
            // Parameter numbers in keywords start at 1, so this asks for $P1G, $P1V and so on up
            // to $P13V.
            const QString keyword = QStringLiteral("$P%1%2").arg(p).arg(QLatin1String(kind));
            QString value;
            // A keyword that is absent gets no entry, so a test can tell it from an empty value.
            if (session->GetKeywordValue(0, keyword, value) == 0)
                result.keywords[keyword] = value;
        }
    set(false);
    // Must follow the change of all settings above; otherwise the values read below would be the
    // ones still in the driver.
    EXPECT_EQ(files->ReadFCSDataset(session, 0, true), 0);
    for (int pd = 0; pd < 2; ++pd)
        run.GetPDGain(pd, result.pdGain[pd]);
    for (int pmt = 0; pmt < 13; ++pmt)
    {
        run.GetPMGain(pmt, result.pmGain[pmt]);
        run.GetPMHighVoltage(pmt, result.pmVolts[pmt]);
    }
    EXPECT_EQ(files->CloseFCSSession(session, name.constData()), 0);
    return result;
}
