// The drivers of the two Zarvo25 builds: the simulated run driver and instrument with two photomultipliers and
// an unset flow constant, the settings they and the plate write and read, the plate's photomultipliers, gain,
// firmware and the 2003 backflush, and the early plate loader without its firmware question or wash count.
#include "core/legacy/LegacyPlateFixture.h"

#include "legacy/drivers/detached/CZarvoInstrumentDriverDetached.h"
#include "legacy/drivers/kemwa/CZarvoKemwaTray.h"
#include "legacy/drivers/kemwa/CZarvoLoadDriverKemwa.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gen25/ZarvoLegacy25Forms.h"
#include "legacy/worklist/CZarvoTray.h"

#include "core/legacy/TrayWireExchanges.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZarvoLegacy;

namespace
{
// GoogleTest appends this to the test names, so it has to be unique for each parameter and made of
// letters, digits and underscores only.
std::string BuildName(const testing::TestParamInfo<EZarvoLegacyForm>& info)
{
    return info.param == EZarvoLegacyForm::Zarvo25 ? "Zarvo25_2004" : "Zarvo25_2003";
}

QByteArray Content(const QString& path)
{
    // A file that cannot be opened reads as empty, so the failure shows up in the caller's
    // comparison.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the simulated instrument under the form given as the test parameter. The installed form and
// the library context are global state, so TearDown puts both back; otherwise later tests would
// run under a 2.5 form.
class Legacy25SimulatedTest : public testing::TestWithParam<EZarvoLegacyForm>
{
protected:
    void SetUp() override
    {
        InstallZarvoLegacyForm(GetParam());
        CZarvoLibraryContext::Instance().Reset();
        // Collects what the instrument reports about settings as type and text, so that tests can
        // tell a value refused with a message from one skipped silently.
        instrument.SetSettingsLog([this](int type, const std::string& text) { log.push_back({type, text}); });
    }
    void TearDown() override
    {
        CZarvoLibraryContext::Instance().Reset();
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
    }
    bool Is2003() const { return GetParam() == EZarvoLegacyForm::Zarvo25_2003; }
    CZarvoRunDriverDetached& Run() { return *instrument.GetDetachedRunDriver(); }
    // A data set begun as the persistence engine begins one, then keywords behind its TEXT.
    QString DataSet(const char* name, const ZarvoLegacyDataset::Keywords& keywords = {})
    {
        // The file object is local and gone when the path is returned, so the caller can open the
        // same file again in the mode it needs.
        const QString path = dir.filePath(QString::fromLatin1(name));
        CZarvoFCSFile file;
        EXPECT_EQ(0, file.Open(path, 1));
        ZarvoLegacyDataset::Begin(file, 0, true, name, "Linux");
        if (!keywords.empty()) {
            EXPECT_EQ(0, ZarvoLegacyDataset::AddKeywords(file, 0, keywords));
        }
        return path;
    }
    // Puts the keywords through a real file: they are written behind the TEXT, the data set is
    // parsed, and the instrument then reads its settings from it. The result is that of
    // ReadSettingsFCS.
    int Read(const ZarvoLegacyDataset::Keywords& keywords)
    {
        const QString path = DataSet("in.fcs", keywords);
        CZarvoFCSFile file;
        EXPECT_EQ(0, file.Open(path, 0));
        EXPECT_EQ(0, file.ParseDataset(0));
        return instrument.ReadSettingsFCS(&file);
    }

    QTemporaryDir dir;
    CZarvoInstrumentDriverDetached instrument;
    std::vector<std::pair<int, std::string>> log;
};
} // namespace

TEST_P(Legacy25SimulatedTest, TheSimulatedRunDriverKnowsTwoPhotomultipliersAndLeavesItsFlowConstantUnset)
{
    float constant = 0.0f;
    Run().GetFlowConstant(constant);
    EXPECT_FLOAT_EQ(0.1180003f, constant);
    ASSERT_EQ(0, instrument.Initialize());
    Run().GetFlowConstant(constant);
    // Initialize must leave the constant as it was; only SetFlowConstant changes it.
    EXPECT_FLOAT_EQ(0.1180003f, constant);
    Run().SetFlowConstant(0.25f);
    Run().GetFlowConstant(constant);
    EXPECT_FLOAT_EQ(0.25f, constant);

    // The mask has six bits set, yet the count stays at two, so the valid indexes are 0 and 1.
    Run().SetPMTstoUse(0x3f);
    EXPECT_EQ(2, Run().GetNumPMParameters());
    EXPECT_EQ(0, Run().SetPMHighVoltage(1, 700));
    EXPECT_EQ(1, Run().SetPMHighVoltage(2, 800));
    int volts = -1;
    // The two getters treat a refused index differently. GetPMHighVoltage leaves its output alone,
    // so volts stays -1, whereas GetPMParameterState returns 1 as well but still sets its output
    // to false.
    EXPECT_EQ(1, Run().GetPMHighVoltage(2, volts));
    EXPECT_EQ(-1, volts);
    bool on = true;
    EXPECT_EQ(1, Run().GetPMParameterState(2, on));
    EXPECT_FALSE(on);
    EXPECT_EQ(0, Run().GetPMHighVoltage(1, volts));
    EXPECT_EQ(700, volts);

    // The 2003 build keeps one gain whatever photodiode is asked; 2004 knows photodiode 0 only.
    EXPECT_EQ(Is2003() ? 0 : 1, Run().SetPDGain(1, 4));
    int gain = 0;
    EXPECT_EQ(Is2003() ? 0 : 1, Run().GetPDGain(1, gain));
    if (Is2003()) {
        EXPECT_EQ(4, gain);
    }

    struct Case
    {
        int size;
        int result;
        const char* text;
    };
    // "N/A" needs four bytes with its terminator. A size of 3 is refused with 1 and leaves an
    // empty string, not a shortened one.
    for (const Case& c : {Case{4, 0, "N/A"}, Case{3, 1, ""}, Case{16, 0, "N/A"}})
    {
        // The filling shows whether the call wrote anything at all, even when it only had to write
        // a terminator.
        char text[16] = "xxxxxxxxxxxxxxx";
        EXPECT_EQ(c.result, instrument.GetFirmwareVersion(text, c.size)) << c.size;
        EXPECT_STREQ(c.text, text);
    }
}

TEST_P(Legacy25SimulatedTest, SettingsAreWrittenWithTheTwoPhotomultipliersByteForByte)
{
    ASSERT_EQ(0, instrument.Initialize());
    Run().SetPMTstoUse(0x3f);
    Run().SetPDGain(0, 3);
    Run().SetPMHighVoltage(0, 500);
    Run().SetPMHighVoltage(1, 700);
    // Gives the instrument a serial number containing the delimiter. On writing, the slash has to
    // be doubled, as FCS requires for a delimiter within a value, so "SN/7" comes out as "SN//7".
    ASSERT_EQ(0, Read({{"$CYTSN", "SN/7"}}));
    const QString path = DataSet("out.fcs");
    const QByteArray before = Content(path);
    {
        // The inner block ends the file object's life before the bytes are read back through
        // another one.
        CZarvoFCSFile file;
        ASSERT_EQ(0, file.Open(path, 3));
        file.seek(0);
        ASSERT_EQ(0, instrument.WriteSettingsFCS(&file));
    }
    const QByteArray after = Content(path);
    // The first 18 bytes hold the version and the offset where TEXT starts. Neither may change,
    // because the keywords are added at the end of TEXT and only its end offset moves.
    ASSERT_TRUE(after.startsWith(before.left(18)));
    // $P1G carries the gain of photodiode 0. The builds differ in $P2G alone: "1.0" in 2003 and
    // "0" in 2004.
    std::string text = std::string("$P1G/3/$P2G/") + (Is2003() ? "1.0" : "0") + "/";
    for (int i = 3; i <= 13; ++i)
        text += ZarvoLegacyText::Format("$P%dG/1.0/", i);
    // Photomultiplier 0 is written as $P4V and photomultiplier 1 as $P7V; the other parameters get
    // a voltage of 0.
    text += "$P1V/0/$P2V/0/$P3V/0/$P4V/500/$P5V/0/$P6V/0/$P7V/700/";
    for (int i = 8; i <= 13; ++i)
        text += ZarvoLegacyText::Format("$P%dV/0/", i);
    // The time step is the reciprocal of the raw-data rate with six decimals, so a rate of 20000
    // would give 0.000050.
    text += "$CYTSN/SN//7/$TIMESTEP/" + ZarvoLegacyText::Format("%f", 1.0 / Run().GetRawDataRate()) +
            "/$BTIM/00:00:00/";
    // TEXT starts at byte 58, right behind the HEADER. Comparing from there shows that the old
    // keywords survive unchanged and the new ones follow directly.
    EXPECT_EQ(before.mid(58).toStdString() + text, after.mid(58).toStdString());
    // The HEADER's TEXT end covers them.
    EXPECT_EQ(QByteArray::number(after.size() - 1).rightJustified(8, ' '), after.mid(18, 8));

    // A file that cannot be written is left as it was.
    CZarvoFCSFile reading;
    // Mode 0 opens for reading only, so the writer has to report 1 and leave the bytes as they
    // are.
    ASSERT_EQ(0, reading.Open(path, 0));
    reading.seek(0);
    EXPECT_EQ(1, instrument.WriteSettingsFCS(&reading));
    reading.close();
    EXPECT_EQ(after, Content(path));
}

// No raw-data rate yet: the time step is 0, still written in "%f".
TEST_P(Legacy25SimulatedTest, ARateOfZeroWritesTheTimeStepAsZeroInTheSameFormat)
{
    ASSERT_EQ(0, instrument.Initialize());
    // The step is 1 / rate, so a rate of 0 needs a case of its own to give 0.000000 and not an
    // infinite value.
    Run().SetRawDataRate(0);
    const QString path = DataSet("zero.fcs");
    {
        CZarvoFCSFile file;
        ASSERT_EQ(0, file.Open(path, 3));
        file.seek(0);
        ASSERT_EQ(0, instrument.WriteSettingsFCS(&file));
    }
    EXPECT_TRUE(Content(path).endsWith("/$TIMESTEP/0.000000/$BTIM/00:00:00/")) << Content(path).toStdString();
    // Read back, the step of 0 leaves the rate alone.
    Run().SetRawDataRate(20000);
    CZarvoFCSFile file;
    ASSERT_EQ(0, file.Open(path, 0));
    ASSERT_EQ(0, file.ParseDataset(0));
    ASSERT_EQ(0, instrument.ReadSettingsFCS(&file));
    EXPECT_EQ(20000, Run().GetRawDataRate());
    // A step of 0 is passed over silently, unlike the negative and tiny steps tested below, which
    // leave a log entry.
    for (const auto& entry : log)
        EXPECT_EQ(std::string::npos, entry.second.find("Time step")) << entry.second;
}

TEST_P(Legacy25SimulatedTest, SettingsReadTakeTheTwoPhotomultipliersTheSerialAndSkipWhatIsOutOfRange)
{
    ASSERT_EQ(0, instrument.Initialize());
    // This starting value makes it visible that a missing $P7V leaves the voltage alone.
    Run().SetPMHighVoltage(1, 650);
    const int rate = Run().GetRawDataRate();
    // $P8V belongs to neither photomultiplier and is passed over without a message, as the empty
    // log below confirms.
    ASSERT_EQ(0, Read({{"$P1G", "4"}, {"$P4V", "520"}, {"$P8V", "900"}, {"$TIMESTEP", "0"}, {"$CYTSN", "Z-12"}}));
    int gain = 0, volts = 0;
    // The 2003 build keeps one gain for all photodiodes, so asking for number 1 must also return
    // the value of $P1G. The 2004 build accepts only number 0.
    Run().GetPDGain(Is2003() ? 1 : 0, gain);
    EXPECT_EQ(4, gain);
    Run().GetPMHighVoltage(0, volts);
    EXPECT_EQ(520, volts);
    Run().GetPMHighVoltage(1, volts);
    EXPECT_EQ(650, volts) << "no $P7V: unchanged";
    EXPECT_EQ(rate, Run().GetRawDataRate()) << "$TIMESTEP 0 changes nothing";
    std::string serial;
    instrument.GetSerialNumber(serial);
    EXPECT_EQ("Z-12", serial);
    EXPECT_TRUE(log.empty());

    struct Case
    {
        const char* keyword;
        const char* value;
    };
    // Each value is refused on its own: ReadSettingsFCS still returns 0, logs one entry of type 4
    // and keeps the gain, voltages and rate from before. The step 1e-9 is positive but would mean
    // a rate of 1,000,000,000, and "5x" is not a number as a whole.
    for (const Case& c : {Case{"$P4V", "70000"}, Case{"$P7V", "-5"}, Case{"$P1G", "9"}, Case{"$TIMESTEP", "-0.5"},
                          Case{"$TIMESTEP", "1e-9"}, Case{"$P4V", "5x"}})
    {
        SCOPED_TRACE(std::string(c.keyword) + " " + c.value);
        // Entries of the previous case would otherwise spoil the count of one.
        log.clear();
        ASSERT_EQ(0, Read({{c.keyword, c.value}}));
        ASSERT_EQ(1u, log.size());
        EXPECT_EQ(4, log[0].first);
        Run().GetPMHighVoltage(0, volts);
        EXPECT_EQ(520, volts);
        Run().GetPMHighVoltage(1, volts);
        EXPECT_EQ(650, volts);
        Run().GetPDGain(Is2003() ? 1 : 0, gain);
        EXPECT_EQ(4, gain);
        EXPECT_EQ(rate, Run().GetRawDataRate());
    }
    // The top of the 2.5 range: gain 8, the highest voltage whose code fits ten bits.
    ASSERT_EQ(0, Read({{"$P1G", "8"}, {"$P7V", "5000"}}));
    Run().GetPDGain(Is2003() ? 1 : 0, gain);
    EXPECT_EQ(8, gain);
    Run().GetPMHighVoltage(1, volts);
    EXPECT_EQ(5000, volts);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Legacy25SimulatedTest,
                         testing::Values(EZarvoLegacyForm::Zarvo25, EZarvoLegacyForm::Zarvo25_2003), BuildName);

namespace
{
// The base fixture is already a GoogleTest test class, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Legacy25PlateTest : public ZarvoLegacyTests::LegacyPlateTest,
                          public testing::WithParamInterface<EZarvoLegacyForm>
{
protected:
    void SetUp() override
    {
        // The form goes in before the base sets up and is changed back only after the base has
        // torn down, so the whole life of the simulated plate falls under one form.
        InstallZarvoLegacyForm(GetParam());
        LegacyPlateTest::SetUp();
    }
    void TearDown() override
    {
        LegacyPlateTest::TearDown();
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
    }
    bool Is2003() const { return GetParam() == EZarvoLegacyForm::Zarvo25_2003; }
    // Register writes (command 6) to reg, in order: the values written.
    std::vector<int> Writes(int reg) const
    {
        // In a logged write, byte 2 is the register and byte 4 the value. The casts keep values
        // from 0x80 up from turning negative where char is signed, which the bit tests and
        // comparisons rely on.
        std::vector<int> values;
        for (const ZarvoSimLogEntry& entry : device->Log())
            if (entry.kind == ZarvoSimLogEntry::Command && entry.code == 6 && entry.data.size() >= 6 &&
                quint8(entry.data[2]) == reg)
                values.push_back(quint8(entry.data[4]));
        return values;
    }
};
} // namespace

TEST_P(Legacy25PlateTest, TwoPhotomultipliersWhateverTheMaskTheirVoltagesSentOnlyWhenChanged)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    run.SetPMTstoUse(0x3f);
    EXPECT_EQ(2, run.GetNumPMParameters());
    // Clears away the traffic of connecting, so that the counts below cover the voltage calls
    // alone.
    device->ClearLog();
    EXPECT_EQ(0, run.SetPMHighVoltage(1, 700));
    EXPECT_EQ(0, run.SetPMHighVoltage(1, 700));
    // Two equal requests give one command: the second finds the voltage unchanged and sends
    // nothing.
    EXPECT_EQ(1, Count(8));
    EXPECT_EQ(142, device->HighVoltageCode(2));
    device->ClearLog();
    EXPECT_EQ(1, run.SetPMHighVoltage(2, 700));
    int volts = -1;
    EXPECT_EQ(1, run.GetMeasuredPMHighVoltage(2, volts));
    EXPECT_EQ(-1, volts);
    EXPECT_TRUE(device->CommandCodes().isEmpty()) << "nothing reaches the instrument";
    // One supply bit (register 1 bit 3) for both.
    EXPECT_EQ(0, run.SetPMParameterState(1, false));
    // 0x08 is the shared bit. Switching photomultiplier 1 off clears it, so photomultiplier 0
    // reads as off below although it was never addressed.
    EXPECT_FALSE(device->Register(1) & 0x08);
    bool on = true;
    EXPECT_EQ(0, run.GetPMParameterState(0, on));
    EXPECT_FALSE(on);
    EXPECT_EQ(1, run.GetPMParameterState(2, on));
}

TEST_P(Legacy25PlateTest, GainsOutOfRangeWriteCodeFourAndAFailedReadReportsTheKeptGain)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    // Valid gains run from 1 to 8, so these are the nearest values outside. Both are accepted with
    // 0 but set code 4, which reads back as gain 5 because the code is one less than the gain.
    for (const int gain : {9, 0})
    {
        EXPECT_EQ(0, run.SetPDGain(0, gain));
        EXPECT_EQ(4, device->GainCode());
        int read = 0;
        EXPECT_EQ(0, run.GetPDGain(0, read));
        EXPECT_EQ(5, read);
    }
    EXPECT_EQ(0, run.SetPDGain(0, 3));
    device->SetFault(EZarvoSimFault::NoReply, 1);
    int read = 0;
    // The error is returned and the output is filled all the same, with the last gain set.
    EXPECT_EQ(2, run.GetPDGain(0, read));
    EXPECT_EQ(3, read) << "the gain kept, not its code";
}

TEST_P(Legacy25PlateTest, FirmwareVersionIsReadIn2004Only)
{
    struct Case
    {
        quint8 byte;
        int result2004;
        const char* text2004;
    };
    // The byte holds one digit in each half, so 0x23 reads "V 2.3". A byte of 0 gives 2 in the
    // 2004 build and leaves the buffer alone. The 2003 build refuses with 1 whatever the byte is.
    for (const Case& c : {Case{0x23, 0, "V 2.3"}, Case{0, 2, "untouched"}})
    {
        SCOPED_TRACE(int(c.byte));
        ZarvoSimPlateConfig config = EarlyPlateConfig();
        config.firmwareByte = c.byte;
        Plug(config);
        instrument = std::make_unique<CZarvoInstrumentDriverTivan96>();
        ASSERT_EQ(0, instrument->Connect());
        char text[16] = "untouched";
        EXPECT_EQ(Is2003() ? 1 : c.result2004, instrument->GetFirmwareVersion(text, sizeof text));
        EXPECT_STREQ(Is2003() ? "untouched" : c.text2004, text);
        // The instrument goes first, while the simulated device it is connected to still exists.
        // The next round then plugs in a new device with its own firmware byte.
        instrument.reset();
        device->RemoveExtension(&stream);
        device.reset();
    }
}

TEST_P(Legacy25PlateTest, ABackflushAtTheWasteEndPulsesTheCounterAndOnly2003KeepsThePosition)
{
    Plug();
    CZarvoRunDriverTivan96& run = Connected();
    ASSERT_TRUE(device->IsAtWasteEnd());
    for (const bool backFlush : {true, false})
    {
        SCOPED_TRACE(backFlush);
        // A position other than 0 is needed to tell a kept position from one that was reset.
        CZarvoPlateState::Instance().motorPosition = 250.0;
        device->ClearLog();
        EXPECT_EQ(0, backFlush ? run.StartBackFlush() : run.StartWaste());
        // Bit 7 of register 11 is raised by the first write and lowered by the second, which makes
        // the pulse.
        const std::vector<int> writes = Writes(11);
        ASSERT_EQ(2u, writes.size());
        EXPECT_TRUE(writes[0] & 0x80);
        EXPECT_FALSE(writes[1] & 0x80);
        float position = -1.0f;
        run.GetMotorPosition(position);
        // Of the four combinations, only the backflush of the 2003 build keeps 250; a waste run in
        // either build and the 2004 backflush report 0.
        EXPECT_EQ(backFlush && Is2003() ? 250.0f : 0.0f, position);
        EXPECT_EQ(0, Count(17)) << "no motor period sent";
    }
}

TEST_P(Legacy25PlateTest, ThePlateWritesTheTwoPhotomultipliersAndIgnoresASerialRead)
{
    Plug();
    instrument = std::make_unique<CZarvoInstrumentDriverTivan96>();
    ASSERT_EQ(0, instrument->Connect());
    ASSERT_EQ(0, instrument->Initialize());
    CZarvoRunDriver& run = *instrument->GetRunDriver();
    run.SetPMTstoUse(0x3f);
    run.SetPMHighVoltage(0, 600);
    run.SetPMHighVoltage(1, 800);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.fcs");
    {
        CZarvoFCSFile file;
        ASSERT_EQ(0, file.Open(path, 1));
        ZarvoLegacyDataset::Begin(file, 0, true, "p.fcs", "Linux");
        ZarvoLegacyDataset::AddKeywords(file, 0, {{"ZRV$X", "1"}});
        // The writer expects the file at the start of the HEADER, but adding keywords has moved
        // the position.
        file.seek(0);
        ASSERT_EQ(0, instrument->WriteSettingsFCS(&file));
    }
    CZarvoFCSFile file;
    ASSERT_EQ(0, file.Open(path, 0));
    ASSERT_EQ(0, file.ParseDataset(0));
    const auto value = [&](const char* keyword)
    {
        QString v;
        file.GetKeywordValue(QString::fromLatin1(keyword), v);
        return v.toStdString();
    };
    EXPECT_EQ("600", value("$P4V"));
    EXPECT_EQ("800", value("$P7V"));
    for (const char* other : {"$P1V", "$P8V", "$P9V", "$P13V"})
        EXPECT_EQ("0", value(other)) << other;
    EXPECT_EQ(Is2003() ? "1.0" : "0", value("$P2G"));
    std::string serial;
    ASSERT_EQ(0, instrument->GetSerialNumber(serial));
    EXPECT_EQ(serial, value("$CYTSN"));
    // Read back: the plate applies the voltages and leaves its serial number to the instrument.
    run.SetPMHighVoltage(1, 300);
    // The voltage was just set to 300, so 800 afterwards can only come from the file.
    ASSERT_EQ(0, instrument->ReadSettingsFCS(&file));
    int volts = 0;
    run.GetPMHighVoltage(1, volts);
    EXPECT_EQ(800, volts);
}

// Register 6 bit 6 has its operation in the 2004 plate driver only: its Initialize sets the bit, the 2003
// one leaves register 6 alone.
TEST_P(Legacy25PlateTest, OnlyThe2004PlateSetsRegisterSixBitSixAsItInitialises)
{
    Plug();
    driver = std::make_unique<CZarvoRunDriverTivan96>();
    ASSERT_EQ(0, driver->Connect());
    // Connecting may write registers too; clearing the log here leaves only what Initialize
    // writes.
    device->ClearLog();
    ASSERT_EQ(0, driver->Initialize());
    const std::vector<int> writes = Writes(6);
    if (Is2003())
    {
        EXPECT_TRUE(writes.empty());
    }
    else
    {
        ASSERT_EQ(1u, writes.size());
        EXPECT_TRUE(writes[0] & 0x40);
    }
}

// The shared link as the release's in both builds: after packet 0xFFFE comes 0, and a read the instrument
// never answers (no stream set up) is cancelled after 5,000 ms of instrument time.
TEST_P(Legacy25PlateTest, TheLinkNumbersPastTheAllOnesNumberAndGivesUpAnUnansweredRead)
{
    Plug();
    CZarvoUSBIO* link = nullptr;
    // The link is shared, so this Acquire is paired with the Release at the end of the test.
    ASSERT_TRUE(CZarvoUSBIO::Acquire(link));
    EXPECT_EQ((std::vector<quint32>{0xFFFE, 0}), SequencesPastTheTop(*link));

    std::vector<char> buffer(512);
    long read = -1;
    const qint64 before = ZarvoClock::MonotonicMs();
    EXPECT_FALSE(link->ReadWithTimeout(buffer.data(), 512, &read));
    const qint64 waited = ZarvoClock::MonotonicMs() - before;
    // The upper limit matters as much as the lower one: the wait has to end soon after the
    // timeout, with 0 bytes reported and no bulk read left in flight.
    EXPECT_GE(waited, 5000);
    EXPECT_LT(waited, 6000);
    EXPECT_EQ(0, read);
    EXPECT_FALSE(link->IsBulkReadInFlight());
    link->Release();
}

TEST_P(Legacy25PlateTest, TheDataCheckWantsWholePacketsNoneOfThemEmpty)
{
    struct Case
    {
        unsigned long size;
        int emptyPacket; // the packet left all zero, -1 for none
        bool valid;
    };
    // Packets are 64 bytes long. 63 and 130 = 2 * 64 + 2 are not whole packets, and 192 is three
    // packets, any of which is enough to fail the check when it is all zero.
    for (const Case& c : {Case{0, -1, false}, Case{63, -1, false}, Case{64, -1, true}, Case{64, 0, false},
                          Case{130, -1, false}, Case{192, -1, true}, Case{192, 2, false}, Case{192, 1, false}})
    {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.emptyPacket);
        std::vector<unsigned char> data(c.size, 0);
        // Setting only the last byte forces the check to look through the whole packet. In a
        // cut-off packet the first byte is set instead, so for 130 bytes that is byte 128, and the
        // size alone is left as the reason for refusal.
        for (unsigned long at = 0; at < c.size; at += 64)
            if (int(at / 64) != c.emptyPacket)
                data[at + 63 < c.size ? at + 63 : at] = 1; // one byte set, the packet's last
        EXPECT_EQ(c.valid, CZarvoUSBIO::IsDataValid(data.data(), c.size));
    }
    EXPECT_FALSE(CZarvoUSBIO::IsDataValid(nullptr, 64));
}

// The worklist's tray counts rows, columns and tubes from 1; 0 or past the end finds nothing.
TEST_P(Legacy25PlateTest, TrayLookupsCountFromOne)
{
    CZarvoTray empty;
    // A marker that is not null, so that nullptr afterwards proves the failed lookup cleared the
    // output.
    CZarvoWell* well = reinterpret_cast<CZarvoWell*>(this);
    EXPECT_EQ(1, empty.GetWell(1, 1, well));
    EXPECT_EQ(nullptr, well);
    CZarvoTray tray;
    ASSERT_EQ(0, tray.Create(CZarvoTray::ZarvoPlate96, 12));
    struct Case
    {
        int row, column, result;
    };
    // The plate has 8 rows and 12 columns, so row 9 and column 13 are the first ones past the end,
    // and (8, 12) is the last well.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 0, 1}, Case{9, 1, 1}, Case{1, 13, 1}, Case{1, 1, 0}, Case{8, 12, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        well = reinterpret_cast<CZarvoWell*>(this);
        EXPECT_EQ(c.result, tray.GetWell(c.row, c.column, well));
        ASSERT_EQ(c.result == 0, well != nullptr);
        if (well)
        {
            EXPECT_EQ(c.row, well->GetRow());
            EXPECT_EQ(c.column, well->GetColumn());
        }
    }
    for (const Case& c : {Case{0, 0, 1}, Case{13, 0, 1}, Case{1, 0, 0}, Case{12, 0, 0}})
    {
        CZarvoTube* tube = reinterpret_cast<CZarvoTube*>(this);
        EXPECT_EQ(c.result, tray.GetTube(c.row, tube)) << c.row;
        ASSERT_EQ(c.result == 0, tube != nullptr) << c.row;
        std::string id;
        if (tube)
            tube->GetSampleID(id);
        // Tubes are named after their number with two digits: "T01" for the first and "T12" for
        // the last.
        EXPECT_EQ(c.result == 0 ? ZarvoLegacyText::Format("T%02d", c.row) : std::string(), id);
    }
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Legacy25PlateTest,
                         testing::Values(EZarvoLegacyForm::Zarvo25, EZarvoLegacyForm::Zarvo25_2003), BuildName);

namespace
{
// Tests the tray loader without a serial line or real waiting: a scripted link records what is
// sent, and a manual clock drives the timers.
class Legacy25LoaderTest : public testing::TestWithParam<EZarvoLegacyForm>
{
protected:
    void SetUp() override
    {
        InstallZarvoLegacyForm(GetParam());
        CZarvoLibraryContext::Instance().Reset();
        ZarvoClock::SetSource(&clock);
        CZarvoTimerService::InstrumentMs();
        loader = std::make_unique<CZarvoLoadDriverKemwa>();
        auto scripted = std::make_unique<TrayWireExchanges::CScriptedLink>();
        // The controller takes ownership in the next line, so this plain pointer is valid only
        // while the controller keeps that link.
        link = scripted.get();
        Controller().SetTransport(std::move(scripted));
    }
    void TearDown() override
    {
        loader.reset();
        CZarvoLibraryContext::Instance().Reset();
        CZarvoTimerService::InstrumentMs();
        // The clock is a member of the fixture and must be detached before the fixture is
        // destroyed, or the global time source would point at a dead object.
        ZarvoClock::SetSource(nullptr);
        InstallZarvoLegacyForm(EZarvoLegacyForm::Zarvo30);
    }
    static CZarvoTrayController& Controller() { return CZarvoKemwaTray::Instance().controller; }
    std::vector<std::pair<int, std::string>> Queued() const
    {
        std::vector<std::pair<int, std::string>> queued;
        for (const CZarvoTrayCommand* command : Controller().Commands())
            queued.push_back({command->nType, command->strCommand.toStdString()});
        return queued;
    }

    CZarvoManualClock clock;
    std::unique_ptr<CZarvoLoadDriverKemwa> loader;
    TrayWireExchanges::CScriptedLink* link = nullptr;
};
} // namespace

TEST_P(Legacy25LoaderTest, InitialisingAsksOnlyForTheLocationAndTheWashesQueueTheirBareCommands)
{
    ASSERT_TRUE(Controller().Firmware().isEmpty());
    ASSERT_EQ(0, loader->Initialize());
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{3, "@$RL"}}), Queued());
    Controller().ClearQueue();
    Controller().StatusWord() = 1;
    // A 10 as the first or third argument is refused with 6. Nothing is queued, and WashBothNext
    // stays true.
    EXPECT_EQ(6, loader->WashBoth(10, 1, 2));
    EXPECT_EQ(6, loader->WashBoth(3, 1, 10));
    EXPECT_TRUE(Queued().empty());
    EXPECT_TRUE(loader->WashBothNext());
    ASSERT_EQ(0, loader->WashBoth(3, 1, 2));
    EXPECT_FALSE(loader->WashBothNext());
    Controller().StatusWord() = 1;
    ASSERT_EQ(0, loader->WashBoth(3, 1, 2));
    // The two accepted calls leave exactly two commands in this order. The first argument, 3,
    // appears only in "@$WC3"; "@$WM" carries no number.
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{9, "@$WM"}, {8, "@$WC3"}}), Queued());
    EXPECT_EQ(0, loader->GetWashCount());
    Controller().StatusWord() = 1;
    EXPECT_EQ(6, loader->WashCapillary(10));
    EXPECT_EQ(2u, Queued().size());
    // However long it runs, the loader never asks the board for its firmware.
    Controller().ClearQueue();
    ASSERT_EQ(0, loader->Initialize());
    // Fifty steps of 100 ms make five seconds of simulated time. The timers have to be serviced by
    // hand because nothing else advances this clock.
    for (int tick = 0; tick < 50; ++tick)
    {
        clock.Advance(100);
        CZarvoTimerService::ForThisThread().Service();
    }
    for (const std::string& line : link->written)
        EXPECT_EQ(std::string::npos, line.find("@$FW")) << line;
    // Without any line written, the search for "@$FW" above would pass without having checked
    // anything.
    EXPECT_FALSE(link->written.empty());
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, Legacy25LoaderTest,
                         testing::Values(EZarvoLegacyForm::Zarvo25, EZarvoLegacyForm::Zarvo25_2003), BuildName);
