// The live run over the core's test engine: parameters, events and settings read from the engine.
#include "acq/TAcqManager.h"
#include "acq/TAcqRunItem.h"
#include "acq/TAcqSession.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TEventListIterator.h"
#include "acq/TAcqThresholdRegion.h"

#include "acq/CAcqBuffMgr.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
// Names channels 0 to 3 as an instrument would ("YLW" as older firmware spells it) and records what
// it was asked.
class TLiveEngine : public CTestAssayEngine
{
public:
    QList<int> asked;
    int GetChannelName(int channel, char* buffer, int size) override
    {
        asked.append(channel);
        const char* names[] = {"FSC", "YLW", "", "RED"};
        qstrncpy(buffer, channel >= 0 && channel < 4 ? names[channel] : "", size);
        return 0;
    }
};

// Detection as the acquisition tick runs it: each tick stores the next events of a generated recording.
class TPlayingEngine : public TLiveEngine
{
public:
    int perTick = 0;
    std::mt19937 random {11};
    int ProcessRAWData(short*, long) override
    {
        CZarvoEventRepository* r = GetActiveEventRepository();
        std::uniform_real_distribution<float> value(1.0f, 60000.0f);
        for (int e = 0; e < perTick; ++e)
        {
            float* row = nullptr;
            if (r->CreateEventA(row) != 0)
                break;
            for (int p = 0; p < 3; ++p)
                row[p] = value(random);
            row[3] = float(r->GetNumEvents());
        }
        return 0;
    }
};

// A driver that reports only two channels.
class TTwoChannelDriver : public CTestInstrumentDriver
{
public:
    int GetSupportedNumChannels() override { return 2; }
};

constexpr int kParameters = 4; // FSC, SSC, GRN, Time

struct LiveRig
{
    CTestInstrumentDriver driver {4, 40000, 16};
    TTwoChannelDriver twoChannels;
    TLiveEngine engine;
    TAcqManager manager;
    CZarvoEventRepository* repository = nullptr;
    std::mt19937 random {7};

    LiveRig()
    {
        engine.prepareDetection = [](CTestAssayEngine& e) {
            CZarvoEventRepository* r = e.GetActiveEventRepository();
            if (r->Create(kParameters, false) != 0)
                return 1;
            r->SetParameterName(0, "FSC Height", "FSC-HLin", false, false);
            r->SetParameterName(1, "SSC Height", "SSC-HLin", false, false);
            r->SetParameterName(2, "GRN Height", "GRN-HLin", true, false);
            r->SetParameterName(3, "Time", "TIME", false, false);
            r->MapChannelToParam(2, 2);
            return 0;
        };
        EXPECT_EQ(engine.Initialize(&driver), 0);
        repository = engine.GetActiveEventRepository();
        manager.setEngine(&engine);
        manager.setInstrumentDriver(&twoChannels);
    }
    ~LiveRig()
    {
        engine.Shutdown();
        CZarvoLibraryContext::Instance().Reset();
    }
    // The next events of the recording, as detection stores them.
    void play(int events)
    {
        std::uniform_real_distribution<float> value(1.0f, 60000.0f);
        for (int e = 0; e < events; ++e)
        {
            float* row = nullptr;
            ASSERT_EQ(repository->CreateEventA(row), 0);
            for (int p = 0; p < kParameters - 1; ++p)
                row[p] = value(random);
            row[kParameters - 1] = float(repository->GetNumEvents());
        }
    }
};

// Bit-compares a displayed parameter's events with the raw column they come from.
bool sameBits(TAcqRunItem& run, const char* name, int rawColumn)
{
    const TParamInfo info = run.parameterByName(QString::fromLatin1(name));
    if (!info.data)
        return false;
    const float* raw = reinterpret_cast<const float*>(run.rawEvents().constData());
    for (int e = 0; e < run.eventCount(); ++e)
    {
        const char* shown = info.data + qsizetype(e) * run.eventSize() + info.byteOffset;
        if (std::memcmp(shown, raw + qsizetype(e) * kParameters + rawColumn, 4) != 0)
            return false;
    }
    return true;
}
} // namespace

TEST(AcqRunItem, FollowsTheRepositoryDuringAndAfterPlayback)
{
    LiveRig rig;
    TAcqSession session(&rig.manager);
    TAcqRunItem* run = session.acqRunItem();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->parent(), &session);
    EXPECT_EQ(session.flags(), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    run->updateParameters(&session);
    EXPECT_EQ(run->rawParameterCount(), kParameters);
    EXPECT_GE(run->parameterIndex("FSC-HLog"), 0);
    EXPECT_GE(run->parameterIndex("GRN-HLog"), 0);
    EXPECT_GE(run->parameterIndex("TIME"), 0);
    EXPECT_EQ(run->rawParameter(1).shortName, "SSC Height");
    EXPECT_EQ(run->rawParameter(1).name, "SSC-HLin");
    EXPECT_EQ(run->eventCount(), 0);
    ASSERT_NE(run->eventTransform(), nullptr); // identity compensation of the session

    // The recording plays in bursts; the run sees each burst at its next refresh or iterator.
    int played = 0;
    for (int burst : {100, 2500, 7000})
    {
        rig.play(burst);
        played += burst;
        run->refresh();
        EXPECT_EQ(run->eventCount(), played);
    }
    rig.play(400);
    played += 400;
    TEventListIterator events(run, nullptr);
    EXPECT_EQ(events.count, played);
    // Playback over: the count stays with the repository.
    run->refresh();
    run->refresh();
    EXPECT_EQ(run->eventCount(), played);
    EXPECT_NE(run->eventWords(), nullptr);

    EXPECT_TRUE(sameBits(*run, "FSC-HLin", 0));
    EXPECT_TRUE(sameBits(*run, "GRN-HLin", 2));
    run->updateCompensatedEvents(true);
    EXPECT_TRUE(sameBits(*run, "SSC-HLin", 1));

    // A repository cleared and filled again is taken from its new events.
    rig.repository->ClearAllEvents();
    rig.play(30);
    run->refresh();
    EXPECT_EQ(run->eventCount(), 30);
    EXPECT_TRUE(sameBits(*run, "FSC-HLin", 0));
}

// The events arrive during the engine's acquisition ticks; the run follows at each refresh and keeps the
// count once the ticks bring nothing more.
TEST(AcqRunItem, FollowsTheEnginesAcquisitionTicks)
{
    ASSERT_TRUE(InitZarvo13());
    CAcqBuffMgr* pool = CZarvoLibraryContext::Instance().GetBufferPool();
    pool->SetConsumerActive(0, true);
    CTestInstrumentDriver driver {4, 40000, 16};
    TPlayingEngine engine;
    engine.prepareDetection = [](CTestAssayEngine& e) {
        CZarvoEventRepository* r = e.GetActiveEventRepository();
        if (r->Create(kParameters, false) != 0)
            return 1;
        r->SetParameterName(0, "FSC Height", "FSC-HLin", false, false);
        r->SetParameterName(1, "SSC Height", "SSC-HLin", false, false);
        r->SetParameterName(2, "GRN Height", "GRN-HLin", false, false);
        r->SetParameterName(3, "Time", "TIME", false, false);
        return 0;
    };
    ASSERT_EQ(engine.Initialize(&driver), 0);
    {
        TAcqManager manager;
        manager.setEngine(&engine);
        TAcqSession session(&manager);
        TAcqRunItem* run = session.acqRunItem();
        run->updateParameters(&session);
        auto tick = [&](int events) {
            engine.perTick = events;
            CAcqBuffer* buffer = pool->GetFreeBuffer();
            ASSERT_NE(buffer, nullptr);
            std::memset(buffer->GetData(), 0, 400 * sizeof(short));
            buffer->SetCount(400);
            pool->QueueFilledBuffer(buffer);
            pool->ProducerStopped();
            CZarvoAssayEngine::DataAcqTimerProc();
        };
        int played = 0;
        for (int events : {250, 1000, 40})
        {
            tick(events);
            played += events;
            run->refresh();
            EXPECT_EQ(run->eventCount(), engine.GetActiveEventRepository()->GetNumEvents());
            EXPECT_EQ(run->eventCount(), played);
        }
        tick(0);
        run->refresh();
        EXPECT_EQ(run->eventCount(), played);
        EXPECT_TRUE(sameBits(*run, "GRN-HLin", 2));
    }
    engine.Shutdown();
    CZarvoLibraryContext::Instance().Reset();
}

TEST(AcqRunItem, ChannelsComeFromTheEngineForAtLeastFourChannels)
{
    LiveRig rig;
    TAcqRunItem run(&rig.manager);
    rig.engine.asked.clear();
    run.updateParameters(nullptr);
    EXPECT_EQ(rig.engine.asked, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(run.channelNames(), (QStringList{"FSC", "YEL", "RED"}));
    EXPECT_EQ(run.channelIndexes(), (QList<int>{0, 1, 3}));
    QStringList names;
    QList<int> indexes;
    run.areaWidthChannels(names, indexes);
    EXPECT_EQ(names, run.channelNames());
    EXPECT_EQ(indexes, run.channelIndexes());
    // The engine's threshold channel 2 is the repository's GRN parameter.
    EXPECT_EQ(run.thresholdParameterIndex(), rig.engine.GetEventDetectionEngine()->GetMasterChannel());
    rig.engine.GetEventDetectionEngine()->SetMasterChannel(2);
    EXPECT_EQ(run.thresholdParameterName(), "GRN-HLin");
    run.setTimeScale(120);
    EXPECT_EQ(run.timeScale(), 120);
    // No transform without a session: nothing displayed yet, nothing read from stale memory.
    rig.play(5);
    EXPECT_EQ(run.parameter(0).data, nullptr);
}

TEST(AcqRunItem, WithoutAnEngineTheDefaultsHold)
{
    TAcqManager manager;
    TAcqRunItem run(&manager);
    EXPECT_EQ(run.thresholdParameterIndex(), 7);
    EXPECT_EQ(run.thresholdValue(), 100);
    EXPECT_EQ(run.areaScale(), 500);
    EXPECT_EQ(run.widthScale(), 500);
    EXPECT_EQ(run.timeScale(), 60);
    EXPECT_EQ(run.instrumentType(), 9);
    EXPECT_EQ(run.capillaryRunSpeed(), 5.0);
    EXPECT_EQ(run.channelForAreaWidth(), -1);
    EXPECT_TRUE(run.isHighVoltageSet(0));
    EXPECT_FALSE(run.isAreaModeEnabled());
    EXPECT_EQ(run.thresholdParameterName(), QString());
    EXPECT_EQ(run.serialNumber(), QString());
    EXPECT_EQ(run.parameterCount(), 0);
    EXPECT_EQ(run.eventCount(), 0);
    ASSERT_NE(run.acqThresholdRegion(), nullptr);
    EXPECT_EQ(run.thresholdRegion(), run.acqThresholdRegion());
    EXPECT_EQ(run.acqThresholdRegion()->acqManager(), &manager);
    run.setTimeScale(10);
    EXPECT_EQ(run.timeScale(), 60);
    TEventListIterator events(&run, nullptr);
    EXPECT_EQ(events.count, 0);
}

TEST(AcqRunItem, RenamingAParameterKeepsItsChannelAndType)
{
    LiveRig rig;
    TAcqRunItem run(&rig.manager);
    EXPECT_FALSE(run.setParameterShortName(-1, "X"));
    EXPECT_FALSE(run.setParameterShortName(kParameters, "X"));
    int typeBefore = -1;
    rig.repository->GetParamType(2, typeBefore);
    ASSERT_TRUE(run.setParameterShortName(2, "Green"));
    QString label;
    QString name;
    rig.repository->GetParameterName(2, label, name);
    EXPECT_EQ(label, "Green");
    EXPECT_EQ(name, "GRN-HLin");
    int channel = -1;
    rig.repository->GetChannelForParam(2, channel);
    EXPECT_EQ(channel, 2);
    int type = -1;
    rig.repository->GetParamType(2, type);
    EXPECT_EQ(type, typeBefore);
    EXPECT_EQ(run.rawParameter(2).shortName, "Green");
}

TEST(AcqRunItem, AnEngineWithoutCompensationSettingsChangesNothing)
{
    LiveRig rig;
    TAcqSession session(&rig.manager);
    TAcqRunItem* run = session.acqRunItem();
    run->updateParameters(&session);
    CZarvoEventTransform2* before = run->eventTransform();
    const size_t transforms = session.transforms().size();
    run->applyEngineCompensation(&session);
    run->applyEngineCompensation(nullptr);
    EXPECT_EQ(run->eventTransform(), before);
    EXPECT_EQ(session.transforms().size(), transforms);
    // A second live run of the session binds to the session's transform.
    auto* second = new TAcqRunItem(&rig.manager);
    session.appendChild(second);
    second->updateParameters(&session);
    EXPECT_EQ(second->eventTransform(), before);
}
