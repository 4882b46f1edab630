/*
 * Sets up and runs the behaviour common to the 2011 assay engines by joining the engine tables,
 * the event repository, the drivers and the sample record. PrepareEventDetection lays out the
 * repository for the instrument type, and SetEventParameters then fills each event through m_fill,
 * which is resolved against that layout and has to be invalidated whenever the layout changes.
 * ResetAssayParams brings layout, gating and driver maps back in step when the connected
 * instrument differs from the one in use. The static functions at the end accept any engine
 * pointer and check its type first.
 */
#include "generations/2011/CZarvo2011AssayEngine.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "runner/CZarvoProtocol.h"

#include <algorithm>

namespace Tables = Zarvo2011EngineTables;

CZarvo2011AssayEngine::CZarvo2011AssayEngine(const Form& form)
    : m_Sample(form.storedBaselines, QLatin1String(form.baselineKeyword)), m_Form(form)
{
    m_lnMaxTimeToAcquire = 300000;
    m_bCustomTimeToAcquireAllowed = true;
}

void CZarvo2011AssayEngine::FinishInitialize(CZarvoInstrumentDriver* driver)
{
    if (CZarvoEventRepository* repository = GetActiveEventRepository())
        repository->SetLinearScale(10000);
    UpdateInstrumentDriver(driver, GetInstrumentType(), true);
    CZarvoRunDriver* run = GetRunDriver();
    if (run)
        run->SetCompensationState(true);
    if (CZarvoEventDetection* detection = GetEventDetectionEngine())
    {
        // Without a run driver this is false, so up-sampling is switched off and the cutoff
        // frequency is left alone.
        const bool sixteen = run && run->GetNumBitsPerSample() == 16;
        detection->EnableUpsampling(sixteen);
        if (sixteen)
            detection->SetUpsamplingCutoffFrequency(1);
    }
    ApplyAssaySettings();
}

int CZarvo2011AssayEngine::PrepareEventDetection()
{
    // The result is 1 without a repository and 0 when the tables have no layout to build;
    // otherwise it is whatever ApplyLayout reports.
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!repository)
        return 1;
    CZarvoEventDetection* detection = GetEventDetectionEngine();
    const int areaWidth = detection ? detection->GetChannelForAreaWidthCalc() : -1;
    // Dropped before the layout is attempted, so the next event resolves its filling again even if
    // the build below gives up.
    m_fill.Invalidate();
    Tables::Layout layout;
    if (!Tables::BuildLayout(GetInstrumentType(), areaWidth, m_Form.spelling, layout))
        return 0;
    return Tables::ApplyLayout(*repository, layout, m_Form.sharedEventStore);
}

void CZarvo2011AssayEngine::SetEventParameters(float* linear, float* logarithmic, int channels, float width,
                                               float area, float time, float* values)
{
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (!repository || !values)
        return;
    const int configuration = GetConnectedInstrumentType();
    // Resolving is done only when the repository, its parameter count or the connected
    // configuration has changed; the other events reuse the resolved filling.
    if (!m_fill.IsResolvedFor(repository, repository->GetNumParameters(), configuration))
        m_fill.Resolve(*repository, configuration);
    CZarvoRunDriver* run = GetRunDriver();
    m_fill.Fill(linear, logarithmic, channels, width, area, time, run && run->GetNumBitsPerSample() == 16, values);
}

void CZarvo2011AssayEngine::UpdateInstrumentDriver(CZarvoInstrumentDriver* driver, int configuration,
                                                   bool engineLayout)
{
    // Configurations run from 1 to LastConfiguration(), which depends on the engine's spelling;
    // for 0 or a higher number the driver keeps the maps it has.
    if (configuration >= 1 && configuration <= LastConfiguration())
        Tables::UpdateInstrumentDriver(driver, configuration, engineLayout);
}

void CZarvo2011AssayEngine::ResetAssayParams()
{
    CZarvoEventRepository* repository = GetActiveEventRepository();
    const int parameters = repository ? repository->GetNumParameters() : 0;
    const short connected = GetConnectedInstrumentType();
    // The range test comes first, so IsEngineLayout is not asked about a type above the last
    // configuration. Without a repository the parameter count passed is 0.
    const bool own = m_shInstrumentType <= LastConfiguration() && Tables::IsEngineLayout(m_shInstrumentType, parameters);
    // Either a different connected instrument or a repository that no longer has this engine's
    // layout triggers the rebuild. The base class's reset runs only in this branch too.
    if (m_shInstrumentType != connected || !own)
    {
        m_shInstrumentType = connected;
        PrepareEventDetection();
        // The active repository is fetched again after PrepareEventDetection, so gating gets the
        // one in force after the layout was applied and not the pointer read at the top.
        if (CZarvoRegionGatingEngine* gating = GetRegionGatingEngine())
            gating->SetEventRepository(GetActiveEventRepository());
        UpdateInstrumentDriver(GetInstrumentDriver(), connected, true);
        CZarvoAssayEngine::ResetAssayParams();
        if (ZarvoUpdateDisplayForInstTypeCallback display = CallUpdateDisplayForInstType())
            display(GetHostContext(), connected);
    }
    // Done on both paths, so the scale is restored even when the layout already matched.
    if (CZarvoEventRepository* active = GetActiveEventRepository())
        active->SetLinearScale(10000);
}

int CZarvo2011AssayEngine::GetApplicationParams()
{
    // Clearing first leaves 0 in the words not assigned below, with nothing carried over from an
    // earlier call.
    std::fill(std::begin(m_AppParams), std::end(m_AppParams), short(0));
    const int configuration = GetConnectedInstrumentType();
    CZarvoRunDriver* run = GetInstrumentDriver() ? GetRunDriver() : nullptr;
    // BlockWord takes byte offsets and halves them: 80 reads element 40 of the block. The gain
    // correction is added as an int before the sum is narrowed to short.
    m_AppParams[0] = static_cast<short>(BlockWord(80) + (run ? run->GetPDGainCorrectionFactor() : 0));
    // The second photodiode's word carries PMT 4's voltage on the six-channel (and larger) instruments.
    m_AppParams[1] = configuration >= 5 && configuration <= LastConfiguration() ? BlockWord(40) : 0;
    m_AppParams[2] = BlockWord(82);
    m_AppParams[3] = BlockWord(84);
    m_AppParams[4] = BlockWord(44);
    m_AppParams[5] = BlockWord(42);
    // The base's record keeps the master channel (forward scatter) and its threshold at 13 and 14.
    const int channels = GetInstrumentDriver() ? GetInstrumentDriver()->GetSupportedNumChannels() : 0;
    // The value is a zero-based index of the last channel for 8, 6 or 5 channels, for example 5 on
    // a six-channel instrument. Any other count, including the 0 used without a driver, gives 3.
    m_AppParams[13] = channels == 8 ? 7 : channels == 6 ? 5 : channels == 5 ? 4 : 3;
    m_AppParams[14] = 100;
    return 0;
}

long CZarvo2011AssayEngine::CapillaryTimeLimit(bool extended, bool well)
{
    m_lnMaxTimeToAcquire = 300000;
    int speed = 0;
    // A failed read may leave anything in speed, so it is put back to 0 before the table lookup.
    if (GetCapillaryRunSpeed(speed) != 0)
        speed = 0;
    m_lnMaxTimeToAcquire = Tables::MaxTimeToAcquire(speed, extended, well);
    return m_lnMaxTimeToAcquire;
}

void CZarvo2011AssayEngine::GetNumErrorWarnings(bool& valid, long& count)
{
    m_Sample.GetNumErrorWarnings(*this, valid, count);
}

int CZarvo2011AssayEngine::GetLiveBaseline(int channel)
{
    CZarvoEventDetection* detection = GetEventDetectionEngine();
    return detection ? detection->GetBaselineValue(channel) : 0;
}

void CZarvo2011AssayEngine::AdoptProtocols(std::vector<std::unique_ptr<CZarvoProtocol>>& protocols, int quickClean)
{
    // Create runs on the whole set before any description changes, because protocols such as
    // CZarvo2011PlateSamplingProtocol assign their steps there and would overwrite an earlier
    // edit.
    for (auto& protocol : protocols)
        protocol->Create(this);
    // Both neighbours must exist: with five protocols an index of 3 is accepted and 4 is not. The
    // default of -1 skips the change.
    if (quickClean >= 0 && quickClean + 1 < static_cast<int>(protocols.size()))
    {
        protocols[static_cast<std::size_t>(quickClean)]->ChangeStepDescription(0, QString());
        protocols[static_cast<std::size_t>(quickClean) + 1]->ChangeStepDescription(0, QString());
    }
    // Ownership leaves the unique_ptrs here; the caller's vector keeps its size but holds null
    // pointers afterwards.
    for (auto& protocol : protocols)
        m_vecProtocols.push_back(protocol.release());
}

int CZarvo2011AssayEngine::ChannelBaselineOf(CZarvoAssayEngine* engine, int channel, bool stored)
{
    // The cast gives null for a null engine as well as for another kind, so both return 0.
    auto* engine2011 = dynamic_cast<CZarvo2011AssayEngine*>(engine);
    if (!engine2011)
        return 0;
    return stored ? static_cast<int>(engine2011->GetBaselineValue(channel)) : engine2011->GetLiveBaseline(channel);
}

bool CZarvo2011AssayEngine::CanAcquireOf(CZarvoAssayEngine* engine)
{
    auto* engine2011 = dynamic_cast<CZarvo2011AssayEngine*>(engine);
    return engine2011 && Tables::CanAcquire(engine2011->GetInstrumentDriver());
}
