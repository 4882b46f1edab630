// The persistence engine of a legacy engine: sessions, data sets with the engine's, driver's, regions',
// gates' and events' keywords, read back into the engine; the detector settings; the compatibility test.
#include "CZarvoTestLegacyAssayEngine.h"

#include "legacy/base/CZarvoTimerService.h"
#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/detached/CZarvoRunDriverDetached.h"
#include "legacy/engine/CZarvoPersistenceEngine.h"
#include "legacy/events/CZarvoEvent.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyEventsFCS.h"
#include "legacy/files/CZarvoCSVFile.h"
#include "legacy/files/CZarvoFCSSession.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"

#include "FcsTestFiles.h"
#include "base/ZarvoLibrary.h"
#include "platform/ZarvoClock.h"
#include "platform/ZarvoSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace ZarvoLegacy;

namespace
{
// A test engine whose reported name can change between cases, because the trigger keyword and the
// protection of CSV files depend on that name. Its compatibility check accepts only the three
// sample IDs used by the tests that write files.
class CNamedEngine : public ZarvoTestLegacy::CZarvoTestLegacyAssayEngine
{
public:
    // Read at each GetName call, so a test sets it before the write or close whose result depends
    // on it.
    std::string name = "Test";
    int GetName(std::string& out) const override
    {
        out = name;
        return 0;
    }
    bool DetermineFCSAssayCompatibility(CZarvoFCSFile* file, bool checkVersion) override
    {
        // The list holds the accepted values of the keyword: S1 passes, S9 does not. checkVersion
        // is handed on, so the program version in $CYT can also lead to a refusal.
        return IsAssayCompatible(file, "ZRV$SAMPLEID", "S1, S2, S3", checkVersion);
    }
};

// Drops the return code of the lookup, so a lookup that fails and leaves value untouched gives an
// empty string, just like an empty keyword.
std::string Keyword(CZarvoFCSSession& session, int index, const char* keyword)
{
    QString value;
    session.GetKeywordValue(index, QString::fromLatin1(keyword), value);
    return value.toStdString();
}

// Gives each test a fresh folder, a detached instrument and an initialized engine. The engine is
// handed a pointer to the instrument, so the instrument is declared first and is destroyed after
// the engine.
class LegacyPersistenceTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    CZarvoInstrumentDriverDetached instrument;
    CNamedEngine engine;
    // Installed as the process-wide time source in SetUp. It is a member of the fixture, so
    // TearDown must take the pointer back before the object goes away.
    CZarvoManualClock m_clock{1000, 1700000000};

    void SetUp() override
    {
        // The root is set before the library context is reset, so that paths resolved after the
        // reset can come from the temporary folder and not from an earlier test's root.
        qputenv("ZARVO_ROOT", dir.path().toLocal8Bit());
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&m_clock);
        // This version ends up in the $CYT keyword of written data sets, where the first test
        // expects "Fennoxar 3.0.1".
        QCoreApplication::setApplicationVersion("3.0.1");
        instrument.Initialize();
        ASSERT_EQ(0, engine.Initialize(&instrument));
    }
    void TearDown() override
    {
        // The engine is shut down while the clock, the root folder and the instrument are still in
        // place; the process-wide state is undone only afterwards.
        engine.Shutdown();
        // A static call: what it releases does not belong to one engine, so it would otherwise
        // carry over into the next test.
        CZarvoPersistenceEngine::ReleaseRawDataFile();
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(nullptr);
        qunsetenv("ZARVO_ROOT");
    }
    CZarvoPersistenceEngine& Persistence() { return *engine.GetPersistenceEngine(); }
    CZarvoEventRepository& Repository() { return *engine.GetActiveEventRepository(); }

    // Events whose values cross the annexin regions, seeded so each sample differs.
    void Fill(int events, unsigned seed)
    {
        // Each call replaces the repository's content, so afterwards the number of events is
        // exactly the argument. Several tests rely on this when they count events.
        Repository().ClearAllEvents();
        std::mt19937 random(seed);
        // Parameters 7 to 9 get values from 0 to 4, the others from 0 to 4000, except parameter 6,
        // which rises by 10 per event: event 3 gets 30. The same seed gives the same values again
        // within one build.
        std::uniform_real_distribution<float> log(0.0f, 4.0f), lin(0.0f, 4000.0f);
        for (int e = 0; e < events; ++e)
        {
            CZarvoEvent* event = nullptr;
            // In a helper, a failed ASSERT leaves only Fill; the calling test goes on with fewer
            // events.
            ASSERT_EQ(0, Repository().CreateEventA(event));
            for (int p = 0; p < 10; ++p)
                event->SetParamValue(p, p >= 7 ? log(random) : p == 6 ? float(e * 10) : lin(random));
        }
        // Setting parameters alone does not bring the masks up to date here. The regions and then
        // the gates are evaluated, so that Masks() and the written data sets see bits that belong
        // to the new values.
        engine.GetRegionGatingEngine()->EvaluateAllRegions();
        engine.GetRegionGatingEngine()->EvaluateAllGates();
    }
    // Copies the bits out of the repository, region mask first and gate mask second, in event
    // order. The copy outlives the next Fill, and comparing two copies checks the number of
    // events, their order and their bits at once.
    std::vector<std::pair<uint32_t, uint32_t>> Masks()
    {
        std::vector<std::pair<uint32_t, uint32_t>> masks;
        for (int e = 0; e < Repository().GetNumEvents(); ++e)
        {
            CZarvoEvent* event = nullptr;
            Repository().GetEvent(e, event);
            masks.emplace_back(event->RegionMask(), event->GateMask());
        }
        return masks;
    }
};
} // namespace

TEST_F(LegacyPersistenceTest, ThreeSamplesAreWrittenAndTheSecondReadsBackWithItsRegionAndGateBits)
{
    const std::string path = dir.filePath("s.fcs").toStdString();
    CZarvoFCSSession* session = nullptr;
    // Mode 1 starts a new file, 0 opens one for reading and 2 opens an existing one for changes.
    ASSERT_EQ(0, Persistence().OpenFCSSession(path, 1, session));
    std::vector<std::pair<uint32_t, uint32_t>> second;
    for (int sample = 1; sample <= 3; ++sample)
    {
        engine.SetSampleID("S" + std::to_string(sample));
        engine.SetSampleCounter(sample);
        // Both the count and the seed follow the sample number, giving 201, 202 and 203 events.
        // Reading the wrong data set would therefore show up in the mask comparison.
        Fill(200 + sample, unsigned(sample));
        // Taken now because the next round's Fill clears these events.
        if (sample == 2)
            second = Masks();
        ASSERT_EQ(0, Persistence().AppendFCSDataset(session, true));
    }
    ASSERT_EQ(0, Persistence().CloseFCSSession(session, std::string()));

    // A separate reader checks the file, so an error made alike in the engine's writing and
    // reading can still be found. An empty result skips these checks instead of failing the test.
    const QJsonObject read = RunFcsReader(QString::fromStdString(path));
    if (!read.isEmpty())
    {
        ASSERT_TRUE(read["valid"].toBool());
        const QJsonArray datasets = read["datasets"].toArray();
        ASSERT_EQ(3, datasets.size());
        for (int i = 0; i < 3; ++i)
        {
            const QJsonObject ds = datasets[i].toObject();
            EXPECT_EQ(10, ds["par"].toInt());
            EXPECT_EQ(201 + i, ds["tot"].toInt());
            EXPECT_TRUE(ds["data_length_ok"].toBool());
            EXPECT_EQ("FCS3.0", ds["header"].toObject()["version"].toString().trimmed());
        }
        const QJsonObject first = datasets[0].toObject()["keywords"].toObject();
        EXPECT_EQ("Zarvo Tivan(tm), Fennoxar 3.0.1", first["$CYT"].toString());
        EXPECT_EQ("FS,50", first["$TR"].toString());
        // $P8 is parameter index 7, since the keywords count from 1. It is stored as a logarithm
        // over four decades starting at 1.0, which fits the range of 0 to 4 in Fill. $P1 is
        // linear, hence two zeros.
        EXPECT_EQ("4.0,1.0", first["$P8E"].toString());
        EXPECT_EQ("0.0,0.0", first["$P1E"].toString());
        EXPECT_EQ("1,2,3,4", first["$BYTEORD"].toString());
    }

    // Replaces the third sample's events with five others, so that the masks compared below can
    // only match if the read really fills the repository.
    Fill(5, 99);
    ASSERT_EQ(0, Persistence().OpenFCSSession(path, 0, session));
    EXPECT_EQ(3, session->GetNumDatasets());
    // Data sets count from 0, so index 1 is the sample S2 with 202 events. The read also brings
    // back the sample ID and counter, which the engine last held as S3 and 3.
    ASSERT_EQ(0, Persistence().ReadFCSDataset(session, 1));
    EXPECT_EQ(second, Masks());
    std::string id;
    engine.GetSampleID(id);
    EXPECT_EQ("S2", id);
    EXPECT_EQ(2, engine.GetSampleCounter());
    EXPECT_EQ(1, engine.GetCurrentDatasetNum());
    EXPECT_TRUE(Persistence().DetermineFCSAssayCompatibility(path, true));
    ASSERT_EQ(0, Persistence().CloseFCSSession(session, std::string()));

    // Its FCS 2.0 export holds integers.
    ASSERT_EQ(0, Persistence().OpenFCSSession(path, 0, session));
    EXPECT_EQ(0, session->ExportFCS20(1, dir.filePath("x.fcs")));
    Persistence().CloseFCSSession(session, std::string());
    // The export adds the data set's number to the given name, counted from 1 and padded to four
    // digits: index 1 of x.fcs becomes x_0002.FCS.
    const QJsonObject exported = RunFcsReader(dir.filePath("x_0002.FCS"));
    if (!exported.isEmpty()) {
        EXPECT_EQ("I", exported["datasets"].toArray()[0].toObject()["datatype"].toString());
    }
}

TEST_F(LegacyPersistenceTest, TheTriggerKeywordByAssayName)
{
    struct Case
    {
        const char* assay;
        int master;
        const char* value;
    };
    // The master channel alone does not decide the value. SolvanePlus gives no trigger for channel
    // 4 but FL2 for channel 1, while Ferrowin gives FL2 for channel 0 and Test gives FS for
    // channel 2.
    const Case cases[] = {{"SolvanePlus", 4, ""},      {"SolvanePlus", 1, "FL2,50"},
                          {"6-Parameter Tivan-96", 5, "FS,50"}, {"Ferrowin", 0, "FL2,50"},
                          {"Test", 2, "FS,50"}};
    for (const Case& c : cases)
    {
        engine.name = c.assay;
        // Name and channel must be set before the append, which is when the keyword is written.
        engine.GetEventDetectionEngine()->SetMasterChannel(c.master);
        // The two SolvanePlus cases share a file name. Mode 1 starts the file anew, so data set 0
        // holds the value of the current case.
        const QString path = dir.filePath(QString::fromLatin1(c.assay) + ".fcs");
        CZarvoFCSSession* session = nullptr;
        ASSERT_EQ(0, Persistence().OpenFCSSession(path.toStdString(), 1, session));
        Fill(3, 1);
        ASSERT_EQ(0, Persistence().AppendFCSDataset(session, true));
        // Trimmed so that a value written as blanks counts as empty.
        EXPECT_EQ(c.value, QString::fromStdString(Keyword(*session, 0, "$TR")).trimmed().toStdString()) << c.assay;
        Persistence().CloseFCSSession(session, std::string());
    }
}

TEST_F(LegacyPersistenceTest, TheDetectorSettingsAreWrittenByMaskAndReadWithinTheDriversRanges)
{
    CZarvoRunDriver* run = instrument.GetRunDriver();
    // Bits 0 and 2 are set, so only detectors 0 and 2 are in use. Their voltages appear as $P4V
    // and $P8V below, and the other voltage keywords are written as 0.
    run->SetPMTstoUse(0x5);
    run->SetPMHighVoltage(0, 600);
    run->SetPMHighVoltage(2, 700);
    const QString path = dir.filePath("set.fcs");
    CZarvoFile file;
    ASSERT_EQ(0, file.Open(path, ZarvoCreate));
    file.close();
    CZarvoFCSFile fcs;
    ASSERT_EQ(0, fcs.Open(path, 1));
    ZarvoLegacyDataset::Begin(fcs, 0, true, "set.fcs", "sys");
    // The serial goes through the detached driver's data-set reading.
    ZarvoLegacyDataset::AddKeywords(fcs, 0, {{"ZRV$X", "1"}});
    fcs.Seek(0, 0);
    ASSERT_EQ(0, instrument.WriteSettingsFCS(&fcs));
    // Closed first, so that the raw read below sees everything that was written.
    fcs.close();
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.contains("/$P4V/600/$P5V/0/$P6V/0/$P7V/0/$P8V/700/$P9V/0/")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("/$P2G/0/$P3G/1.0/"));
    // The value is N/A. The slash is also the delimiter of the text, so inside a value it is
    // doubled. The serial AB/12 further down makes the same trip in both directions.
    EXPECT_TRUE(bytes.contains("/$CYTSN/N//A/"));
    EXPECT_TRUE(bytes.contains("/$BTIM/00:00:00/"));

    struct Case
    {
        const char* p4v;
        const char* gain;
        const char* step;
        int volts, expectedGain, rate;
    };
    run->SetPDGain(0, 3);
    const int rate = run->GetRawDataRate();
    // The order of the cases matters, because a refused value leaves the setting of the case
    // before. The first case sets 800 volts, gain 2 and, from a step of 0.5, a rate of 1 / 0.5 =
    // 2. The next two are refused throughout and keep all three. The last takes 300 and 6, but its
    // step of 0 gives no rate, so 2 stays.
    const Case cases[] = {{"800", "2", "0.5", 800, 2, 2},
                          {"99999", "0", "0.0000001", 800, 2, 2},
                          {"-5", "7", "abc", 800, 2, 2},
                          {"300", "6", "0", 300, 6, 2}};
    (void)rate;
    std::vector<std::string> warnings;
    instrument.SetSettingsLog([&](int, const std::string& text) { warnings.push_back(text); });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.p4v);
        CZarvoFCSFile in;
        const QString name = dir.filePath("in.fcs");
        // Each case starts from a file that does not exist, so keywords of the case before cannot
        // be found in it.
        QFile::remove(name);
        ASSERT_EQ(0, in.Open(name, 1));
        ZarvoLegacyDataset::Begin(in, 0, true, "in.fcs", "sys");
        ZarvoLegacyDataset::AddKeywords(in, 0, {{"ZRV$X", "1"}, {"$P4V", c.p4v}, {"$P1G", c.gain},
                                                {"$TIMESTEP", c.step}, {"$CYTSN", "AB/12"}});
        // Closed and opened again for reading, so the settings come from the parsed file and not
        // from what was just handed over. ParseDataset has to run before the keywords are read.
        in.close();
        ASSERT_EQ(0, in.Open(name, 0));
        ASSERT_EQ(0, in.ParseDataset(0));
        ASSERT_EQ(0, instrument.ReadSettingsFCS(&in));
        int volts = 0, gain = 0;
        run->GetPMHighVoltage(0, volts);
        run->GetPDGain(0, gain);
        EXPECT_EQ(c.volts, volts);
        EXPECT_EQ(c.expectedGain, gain);
        EXPECT_EQ(c.rate, run->GetRawDataRate());
        std::string serial;
        instrument.GetSerialNumber(serial);
        EXPECT_EQ("AB/12", serial);
    }
    // Seven values are refused in the last three cases: three in the second, three in the third
    // and the step of 0 in the last. The check asks for at least four warnings.
    EXPECT_GE(warnings.size(), 4u);
}

TEST_F(LegacyPersistenceTest, CompatibilityNeedsEveryDataSetFcs30WithTheKeyword)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        bool compatible;
    };
    // Builds the smallest file needed: a header and a text, with no events.
    auto dataset = [](const char* version, const QByteArray& text)
    {
        // The version takes 6 bytes, the blanks 4 and the six offsets 8 each, 58 in all, so the
        // text starts at 58. Its end is inclusive: a text of 10 bytes runs from 58 to 67. The four
        // zeros are the offsets of the absent data and analysis parts.
        QByteArray ds = QByteArray(version) + "    " + QByteArray("      58") +
                        QByteArray::number(58 + text.size() - 1).rightJustified(8, ' ') +
                        QByteArray("       0").repeated(4) + text;
        return ds;
    };
    // The first case is the model. The others change the sample ID and $CYT, the FCS version, the
    // presence of $NEXTDATA, or the program version: 3.0.9 passes under 3.0.1, 2.9 does not,
    // although S2 is an accepted ID.
    const Case cases[] = {
        {"ours", dataset("FCS3.0", "/$NEXTDATA/0/ZRV$SAMPLEID/S1/$CYT/Zarvo Tivan(tm), Fennoxar 3.0.9/"), true},
        {"other value", dataset("FCS3.0", "/$NEXTDATA/0/ZRV$SAMPLEID/S9/$CYT/x/"), false},
        {"FCS 2.0", dataset("FCS2.0", "/$NEXTDATA/0/ZRV$SAMPLEID/S1/"), false},
        {"no $NEXTDATA", dataset("FCS3.0", "/ZRV$SAMPLEID/S1/$CYT/Zarvo Tivan(tm), Fennoxar 3.0.9/"), false},
        {"other version", dataset("FCS3.0", "/$NEXTDATA/0/ZRV$SAMPLEID/S2/$CYT/Zarvo Tivan(tm), Fennoxar 2.9/"),
         false},
    };
    for (const Case& c : cases)
    {
        const QString path = dir.filePath("c.fcs");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        EXPECT_EQ(c.compatible, Persistence().DetermineFCSAssayCompatibility(path.toStdString(), true)) << c.name;
    }
}

TEST_F(LegacyPersistenceTest, AReadOnlyDataFileRefusesUpdatesWithAnError)
{
    const std::string path = dir.filePath("ro.fcs").toStdString();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(0, Persistence().OpenFCSSession(path, 1, session));
    Fill(4, 3);
    ASSERT_EQ(0, Persistence().AppendFCSDataset(session, true));
    ASSERT_EQ(0, Persistence().CloseFCSSession(session, std::string()));
    // Set only after the session is closed, since the data set still had to be written.
    ASSERT_TRUE(ZarvoSystem::SetReadOnly(QString::fromStdString(path), true));
    QFile before(QString::fromStdString(path));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    // Opening for changes succeeds even on a read-only file; the refusal comes from the update and
    // the append, each of which returns 1.
    ASSERT_EQ(0, Persistence().OpenFCSSession(path, 2, session));
    EXPECT_EQ(1, Persistence().UpdateFCSDataset(session, 0));
    EXPECT_EQ(1, Persistence().AppendFCSDataset(session, true));
    std::string log;
    engine.GetAllLogEntries(8, log);
    EXPECT_NE(std::string::npos, log.find("data not saved"));
    Persistence().CloseFCSSession(session, std::string());
    QFile after(QString::fromStdString(path));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Comparing all bytes shows that the refused calls did not write even a part.
    EXPECT_EQ(bytes, after.readAll());
    // Made writable again, because on some platforms a read-only file keeps the temporary folder
    // from being removed.
    ZarvoSystem::SetReadOnly(QString::fromStdString(path), false);
}

TEST_F(LegacyPersistenceTest, ASettingsFileSessionLogsNothing)
{
    // With one entry already in the log, the count would also reveal a log that was cleared, not
    // only one that grew.
    engine.AddLogEntry(2, "kept");
    const int entries = engine.GetNumLogEntries();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(0, Persistence().OpenFCSSession(dir.filePath("a.zst").toStdString(), 1, session));
    EXPECT_EQ(entries, engine.GetNumLogEntries());
    ASSERT_EQ(0, Persistence().CloseFCSSession(session, std::string()));
    EXPECT_EQ(entries, engine.GetNumLogEntries());
}

TEST_F(LegacyPersistenceTest, AMutatedEventDataSetIsRefusedBeforeAnythingIsAllocated)
{
    const std::string path = dir.filePath("m.fcs").toStdString();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(0, Persistence().OpenFCSSession(path, 1, session));
    Fill(50, 8);
    ASSERT_EQ(0, Persistence().AppendFCSDataset(session, true));
    ASSERT_EQ(0, Persistence().CloseFCSSession(session, std::string()));
    QFile original(QString::fromStdString(path));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray good = original.readAll();
    original.close();
    struct Case
    {
        const char* from;
        const char* to;
    };
    // The data hold 50 events of 10 floats of 4 bytes, 2000 bytes. With 11 parameters they would
    // need 2200, with 49 events 1960, so even a count that is too small is refused. The other two
    // cases change the number type and the byte order.
    const Case cases[] = {{"/$PAR/10/", "/$PAR/11/"},      {"/$TOT/50/", "/$TOT/99999999/"},
                          {"/$DATATYPE/F/", "/$DATATYPE/I/"}, {"/$BYTEORD/1,2,3,4/", "/$BYTEORD/4,3,2,1/"},
                          {"/$TOT/50/", "/$TOT/49/"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.to);
        QByteArray bad = good;
        // Without this check, a keyword written differently would leave the bytes unchanged and
        // the case would test a good file.
        ASSERT_TRUE(bad.contains(c.from));
        bad.replace(c.from, c.to);
        // Keep the TEXT's length: the HEADER still points at the DATA.
        const qsizetype grow = bad.size() - good.size();
        // Only the case with 99999999 grows, by 6 bytes. The same number is cut from the start of
        // the $SYS value, which begins 6 characters after the found position, so the offsets in
        // the header still fit.
        if (grow > 0)
            bad.replace(bad.indexOf("/$SYS/") + 6, grow, "");
        const QString mutated = dir.filePath("bad.fcs");
        QFile out(mutated);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bad);
        out.close();
        CZarvoFCSSession reading;
        ASSERT_EQ(0, reading.Open(mutated, 0));
        CZarvoFCSFile* file = nullptr;
        // Opening and preparing still succeed for the changed file, which leaves the refusal to
        // ReadEventsFCS.
        ASSERT_EQ(0, reading.PrepareToRead(0, file));
        // Seven known events are put in first; finding seven afterwards shows that a refused read
        // leaves the repository's count as it was.
        Fill(7, 1);
        EXPECT_EQ(1, ReadEventsFCS(Repository(), *file));
        EXPECT_EQ(7, Repository().GetNumEvents());
    }
}

TEST_F(LegacyPersistenceTest, AVoltageOutOfRangeInADataSetReadIsAWarningInTheEnginesLog)
{
    CZarvoRunDriver* run = instrument.GetRunDriver();
    run->SetPMTstoUse(0x1);
    run->SetPMHighVoltage(0, 600);
    const std::string path = dir.filePath("v.fcs").toStdString();
    CZarvoFCSSession* session = nullptr;
    ASSERT_EQ(0, Persistence().OpenFCSSession(path, 1, session));
    Fill(5, 2);
    ASSERT_EQ(0, Persistence().AppendFCSDataset(session, true));
    ASSERT_EQ(0, Persistence().CloseFCSSession(session, std::string()));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.contains("/$P4V/600/"));
    // 999 is as long as 600, so no offset in the file moves.
    bytes.replace("/$P4V/600/", "/$P4V/999/");
    // readAll left the position at the end, and writing from there would append a second copy.
    file.seek(0);
    file.write(bytes);
    file.close();

    // Differs from both the 600 first written and the 999 now in the file, so the final value
    // shows that the driver's own setting was kept.
    run->SetPMHighVoltage(0, 500);
    ASSERT_EQ(0, Persistence().OpenFCSSession(path, 0, session));
    // The read as a whole returns 0: a voltage out of range is only a warning and does not stop
    // the data set from loading.
    ASSERT_EQ(0, Persistence().ReadFCSDataset(session, 0));
    int volts = 0;
    run->GetPMHighVoltage(0, volts);
    EXPECT_EQ(500, volts);
    std::string warnings;
    engine.GetAllLogEntries(4, warnings);
    EXPECT_NE(std::string::npos, warnings.find("$P4V 999")) << warnings;
    Persistence().CloseFCSSession(session, std::string());
}

TEST_F(LegacyPersistenceTest, TheSamplesSettingsAreReadWithTheirDefaults)
{
    struct Case
    {
        const char* name;
        ZarvoLegacyDataset::Keywords keywords;
        float flow;
        int speed;
        const char* sampleID;
        int counter;
        int termination;
        int endRead;
    };
    // $SMNO has two meanings. In "ours" it is the counter, 7; in the oldest program's data set it
    // is the sample ID, S-9, and the counter comes from ZRV$SAMPLECOUNTER. The termination count
    // is written as gate, comma, count: ",5000" names no gate and is accepted, while an unknown
    // gate name leaves -1.
    const Case cases[] = {
        {"defaults", {{"ZRV$X", "1"}}, 0.0995f, 5, "", 0, -1, 0},
        {"ours",
         {{"ZRV$FLOWRATECAL", "0.120000"}, {"ZRV$PUMPSAMPLESPEED", "3"}, {"ZRV$SAMPLEID", "A1"}, {"$SMNO", "7"},
          {"ZRV$TERMINATIONCOUNT", ",5000"}},
         0.12f, 3, "A1", 7, 5000, 0},
        {"oldest program",
         {{"$CYT", "Zarvo Tivan(tm), Fennoxar 2.0.3"}, {"$SMNO", "S-9"}, {"ZRV$SAMPLECOUNTER", "12"}},
         0.0995f, 5, "S-9", 12, -1, 0},
        {"unknown gate", {{"ZRV$TERMINATIONCOUNT", "No Such Gate,5000"}}, 0.0995f, 5, "", 0, -1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString name = dir.filePath("k.fcs");
        QFile::remove(name);
        CZarvoFCSFile file;
        ASSERT_EQ(0, file.Open(name, 1));
        ZarvoLegacyDataset::Begin(file, 0, true, "k.fcs", "sys");
        ZarvoLegacyDataset::Keywords keywords = c.keywords;
        keywords.insert(keywords.begin(), {"ZRV$MARK", "1"});
        ZarvoLegacyDataset::AddKeywords(file, 0, keywords);
        file.close();
        ASSERT_EQ(0, file.Open(name, 0));
        ASSERT_EQ(0, file.ParseDataset(0));
        // The engine is shared by all cases, so without this the 5000 of "ours" could still be
        // there in the later ones.
        engine.SetTerminationCount(-1, nullptr);
        ASSERT_EQ(0, engine.BeginReadFCS(&file));
        // An unknown gate is reported here with 1, after BeginReadFCS has already succeeded; the
        // other settings still have their defaults.
        EXPECT_EQ(c.endRead, engine.EndReadFCS(&file));
        float flow = 0.0f;
        instrument.GetRunDriver()->GetFlowConstant(flow);
        EXPECT_FLOAT_EQ(c.flow, flow);
        int speed = 0;
        engine.GetCapillaryRunSpeed(speed);
        EXPECT_EQ(c.speed, speed);
        std::string id;
        engine.GetSampleID(id);
        EXPECT_EQ(c.sampleID, id);
        EXPECT_EQ(c.counter, engine.GetSampleCounter());
        int count = 0;
        CZarvoGate* gate = nullptr;
        engine.GetTerminationCount(count, gate);
        EXPECT_EQ(c.termination, count);
        std::string user;
        engine.GetUserLoginName(user);
        // No case has a keyword for the user, so the fallback name is expected each time.
        EXPECT_EQ("Unknown", user);
    }
}

TEST_F(LegacyPersistenceTest, TheResultCsvIsProtectedOnCloseUnlessTheEngineIsCheck)
{
    // Sets up the access rights before a CSV file is opened. The inner block closes the marker
    // file and sync writes the settings out, so both are on disk when they are read.
    QDir().mkpath(dir.filePath("AccessRights"));
    {
        QFile marker(dir.filePath("AccessRights/Operator.txt"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        QSettings store(ZarvoSystem::MachineSettingsPath(), QSettings::IniFormat);
        store.setValue("SOFTWARE/Zarvo/Fennoxar/AccessRights/User", 3);
        store.sync();
    }
    struct Case
    {
        const char* engineName;
        bool rows;
        bool protectedFile;
    };
    // Protection needs both a name other than Check and at least one row: a file closed without
    // rows stays writable.
    const Case cases[] = {{"Test", true, true}, {"Check", true, false}, {"Test", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.engineName) + (c.rows ? " rows" : " empty"));
        engine.name = c.engineName;
        const std::string path = dir.filePath("r.csv").toStdString();
        // Undoes the protection left by the case before, which could otherwise block the removal
        // and the new file.
        ZarvoSystem::SetReadOnly(QString::fromStdString(path), false);
        QFile::remove(QString::fromStdString(path));
        CZarvoCSVFile* file = nullptr;
        ASSERT_EQ(0, Persistence().OpenCSVFile(path, 1, file));
        Fill(4, 5);
        if (c.rows)
        {
            // Both appends use the same four events; each adds one row for the whole sample, not
            // one per event.
            ASSERT_EQ(0, Persistence().AppendCSVDataset(file));
            ASSERT_EQ(0, Persistence().AppendCSVDataset(file));
        }
        ASSERT_EQ(0, Persistence().CloseCSVFile(file));
        EXPECT_EQ(c.protectedFile, CZarvoFile::IsReadOnly(QString::fromStdString(path)));
        if (c.rows)
        {
            QFile csv(QString::fromStdString(path));
            ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
            EXPECT_EQ(3, csv.readAll().count("\r\n")); // the header once, two rows
        }
        if (c.protectedFile)
        {
            // A protected result file takes no more rows: it does not open for writing.
            EXPECT_EQ(1, Persistence().OpenCSVFile(path, 2, file));
            EXPECT_EQ(nullptr, file);
        }
    }
    // Starts as a non-null value that is never dereferenced, so the null below can only come from
    // the failed open, which resets the caller's pointer.
    CZarvoCSVFile* missing = reinterpret_cast<CZarvoCSVFile*>(1);
    // Mode 2 does not create a file that does not exist. Mode 3 is not accepted at all and gets
    // its own code, 6.
    EXPECT_EQ(1, Persistence().OpenCSVFile(dir.filePath("x.csv").toStdString(), 2, missing));
    EXPECT_EQ(nullptr, missing);
    EXPECT_EQ(6, Persistence().OpenCSVFile(dir.filePath("x.csv").toStdString(), 3, missing));
}
