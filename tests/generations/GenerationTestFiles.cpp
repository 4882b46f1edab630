#include "GenerationTestFiles.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "base/CZarvoHandleRegistry.h"
#include "base/ZarvoLibrary.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "exports/ZarvoExports.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <cmath>

namespace
{
QByteArray Field(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, ' ');
}
} // namespace

QByteArray Target(int parameters)
{
    const QByteArray text = "/$NEXTDATA/         0/$PAR/" + QByteArray::number(parameters) + "/";
    return "FCS3.0    " + Field(58, 8) + Field(57 + text.size(), 8) + Field(0, 8) + Field(0, 8) + Field(0, 8) +
           Field(0, 8) + text;
}

namespace
{
QByteArray WrittenTarget(CZarvoEventRepository& r, bool events)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.fcs");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Target(r.GetNumParameters()));
    out.close();
    CZarvoFCSFile file;
    EXPECT_EQ(file.Open(path, ZarvoUpdate), 0);
    EXPECT_EQ(events ? r.WriteEventsFCS(&file) : r.WriteEventParameters(&file), 0);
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
    const qsizetype at = bytes.indexOf("/" + keyword + "/");
    if (at < 0)
        return "none";
    const qsizetype from = at + keyword.size() + 2;
    return "[" + bytes.mid(from, bytes.indexOf('/', from) - from).toStdString() + "]";
}

QByteArray WriteParameters(CZarvoEventRepository& r)
{
    return WrittenTarget(r, false);
}

QByteArray WrittenInto(const QString& path, const std::function<void(CZarvoFCSFile&)>& write)
{
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Target(1));
    out.close();
    {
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
    std::vector<double> v(static_cast<size_t>(frames) * channels);
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[static_cast<size_t>(i) * channels + c] = level[c];
    for (const TestPulse& p : pulses)
        for (long i = std::max(0L, static_cast<long>(p.centre - 10 * p.sigma));
             i < std::min(frames, static_cast<long>(p.centre + 10 * p.sigma) + 1); ++i)
        {
            const double g = std::exp(-0.5 * (i - p.centre) * (i - p.centre) / (p.sigma * p.sigma));
            for (int c = 0; c < channels; ++c)
                v[static_cast<size_t>(i) * channels + c] += p.heights[c] * g;
        }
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
    const char* names[] = {"FL3-P", "FL2-P", "FL1-P", "FS-P", "TIME", "FS-W", "FS-A"};
    for (int i = 0; i < 7; ++i)
        r->SetParameterName(i, QString("P%1").arg(i), names[i], i == 6, i == 5);
    return 0;
}

namespace
{
const char* const kHostile[] = {"",      "-1",         "0",   "1,",       ",",         "4294967296", "99999999999",
                                "abc",   "1e308",      "nan", "-2147483648", "12,-5",  "7,7,7,7",    "0.0000001",
                                "PM3Max", "4PARAMSOLVANEPLUS", "SOLVANEPLUS20", "1000", "249", "8",
                                "MULTIDREVAENE", "ZARVODREVANE", "-7", "2"};
} // namespace


// The keyword values of the TEXT (between delimiters) replaced at random, or bytes flipped: lengths kept
// where the HEADER's offsets would otherwise point into nothing, else whatever comes.
QByteArray MutateDataSet(const QByteArray& original, std::mt19937& random)
{
    QByteArray bytes = original;
    std::uniform_int_distribution<int> kind(0, 2);
    const int how = kind(random);
    if (how == 0)
    {
        std::uniform_int_distribution<qsizetype> at(58, std::max<qsizetype>(58, bytes.size() - 1));
        for (int i = 0; i < 8; ++i)
            bytes[at(random)] = static_cast<char>(random() & 0xFF);
        return bytes;
    }
    // Replace the value of one keyword of a kind the readers take.
    static const QRegularExpression keyword(
        QStringLiteral("/(\\$PAR|\\$P\\d+[SNEGVR]|\\$TIMESTEP|\\$TOT|ZRV\\$[A-Z0-9]+|\\$NEXTDATA)/([^/]*)/"));
    std::vector<std::pair<qsizetype, qsizetype>> values;
    auto it = keyword.globalMatch(QString::fromLatin1(bytes));
    while (it.hasNext())
    {
        const auto match = it.next();
        values.emplace_back(match.capturedStart(2), match.capturedLength(2));
    }
    if (values.empty())
        return bytes;
    std::uniform_int_distribution<size_t> pick(0, values.size() - 1);
    std::uniform_int_distribution<size_t> text(0, std::size(kHostile) - 1);
    for (int i = 0; i < (how == 1 ? 1 : 4); ++i)
    {
        const auto [from, length] = values[pick(random)];
        QByteArray value = kHostile[text(random)];
        // Same length keeps the offsets right: the readers see the value, not a broken chain.
        if (how == 1)
            value = value.leftJustified(length, ' ', true);
        bytes.replace(from, length, value);
        if (how != 1)
            break;
    }
    return bytes;
}

extern "C" ZarvoHandle ZarvoAssayEngine_OpenFCSSession(ZarvoHandle engine, const char* path, int16_t mode, bool append,
                                                       bool settings);
extern "C" int32_t ZarvoAssayEngine_CloseFCSSession(ZarvoHandle engine, ZarvoHandle session, const char* path);

void FuzzReaders(CZarvoAssayEngine& engine, CZarvoInstrumentDriver& instrument, ZarvoHandle handle,
                 const std::vector<QByteArray>& seeds, int rounds, unsigned seed, const QString& path)
{
    std::mt19937 random(seed);
    const QByteArray name = QFile::encodeName(path);
    for (int round = 0; round < rounds; ++round)
    {
        const QByteArray bytes = MutateDataSet(seeds[static_cast<size_t>(round) % seeds.size()], random);
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        SCOPED_TRACE(round);
        {
            CZarvoFCSFile file;
            if (file.Open(path, ZarvoRead) == 0)
                for (int dataset = 0; dataset < std::min(file.GetNumDatasets(), 4); ++dataset)
                {
                    if (file.ParseDataset(dataset) != 0)
                        continue;
                    instrument.ReadSettingsFCS(&file);
                    engine.BeginReadFCS(&file);
                    engine.ReadAdditionalFCSRegionSettings(&file);
                    CZarvoEventRepository2011 repository(false);
                    repository.ReadEventsFCS(&file);
                }
        }
        // Through the exports: compatibility, conversion, and the discarded or saved session.
        const ZarvoHandle session = ZarvoAssayEngine_OpenFCSSession(handle, name.constData(), ZarvoUpdate, false, false);
        if (session > 0)
            ZarvoAssayEngine_CloseFCSSession(handle, session, nullptr);
    }
}

extern "C" void ShutdownZarvoAssayEngine(ZarvoHandle engine);

ExportedEngineRig::ExportedEngineRig(int channels, const Factory& make)
    : instrument(std::make_unique<CTestInstrumentDriver>(channels, 40000, 12))
{
    CZarvoLibraryContext::Instance().Reset();
    ZarvoExports::ResetHandles();
    EXPECT_TRUE(InitZarvo13());
    driver = CZarvoHandleRegistry::Instance().Add(static_cast<CZarvoInstrumentDriver*>(instrument.get()),
                                                  CZarvoHandleRegistry::Kind::Driver);
    int status = -1;
    engine = make(driver, &status);
    EXPECT_EQ(status, 0);
}

ExportedEngineRig::~ExportedEngineRig()
{
    ShutdownZarvoAssayEngine(engine);
    ZarvoExports::ResetHandles();
}

ZarvoHandle ExportedEngineRig::Open(const QString& path) const
{
    return ZarvoAssayEngine_OpenFCSSession(engine, QFile::encodeName(path).constData(), ZarvoUpdate, false, false);
}

QByteArray OwnDataSet(CZarvoAssayEngine& engine, const QString& path)
{
    return WrittenInto(path, [&engine](CZarvoFCSFile& file) {
        EXPECT_EQ(engine.BeginWriteFCS(&file), 0);
        EXPECT_EQ(engine.GetActiveEventRepository()->WriteEventParameters(&file), 0);
    });
}
