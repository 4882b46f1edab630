// Run drivers report an acquisition to the registered sink only: a stand-in sink sees each report, in order.
#include "drivers/IZarvoAcquisitionSink.h"
#include "drivers/playback/CZarvoRunDriverDetached.h"

#include "DetachedTestRig.h"

#include <QCoreApplication>
#include <QString>
#include <QTimerEvent>

#include <string>
#include <vector>

namespace
{
class RecordingSink final : public IZarvoAcquisitionSink
{
public:
    void OnAcquisitionStarting() override { calls.push_back("start"); }
    void OnRecordingStart() override { calls.push_back("record"); }
    void OnBuffersFilled(unsigned timerId) override { calls.push_back("filled " + std::to_string(timerId)); }
    void OnAcquisitionFault(const QString& text) override { calls.push_back("fault " + text.toStdString()); }
    std::vector<std::string> calls;
};

class AcquisitionSinkTest : public DetachedTest
{
protected:
    void SetUp() override
    {
        DetachedTest::SetUp();
        m_pPrevious = CZarvoRunDriver::GetAcquisitionSink();
        CZarvoRunDriver::SetAcquisitionSink(&sink);
    }

    void TearDown() override
    {
        run.reset();
        CZarvoRunDriver::SetAcquisitionSink(m_pPrevious);
        DetachedTest::TearDown();
    }

    RecordingSink sink;
    std::unique_ptr<CZarvoRunDriverDetached> run;

private:
    IZarvoAcquisitionSink* m_pPrevious = nullptr;
};
} // namespace

// Raw collection alone feeds nobody; detection starts (its recording with it), every data tick hands its buffers over with the timer's
// id, and stopping drains what is left with id 0.
TEST_F(AcquisitionSinkTest, PlaybackReportsStartTicksAndFinalDrain)
{
    ASSERT_TRUE(WriteFile(Samples("r.RAW"), Header(256, 24) + Frames(100, 14)));
    run = std::make_unique<CZarvoRunDriverDetached>();
    ASSERT_EQ(run->Initialize(), 0);
    run->SetPlaybackPath(Samples("r.RAW"));
    ASSERT_EQ(run->EnableRawDataCollection(), 0);
    run->AcquireDataTimerProc();
    EXPECT_TRUE(sink.calls.empty());

    ASSERT_EQ(run->EnableEventDetection(nullptr), 0);
    const int id = run->GetDataTimerId();
    ASSERT_NE(id, 0);
    run->SetRawDataRate(40000); // 29 ms a block
    clock.Advance(58);
    QTimerEvent tick(id);
    QCoreApplication::sendEvent(run.get(), &tick);
    ASSERT_EQ(run->DisableEventDetection(), 0);

    const std::string filled = "filled " + std::to_string(id);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"start", "record", filled, filled, "filled 0"}));
}

