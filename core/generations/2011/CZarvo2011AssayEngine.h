// What the 2011 assay engines share: their layouts from the engine tables in their own spelling, the filling
// of each event by name, the driver's maps, the sample record (warnings and errors, baselines), bringing the
// layout back to the connected instrument's, the application record's common words, the acquisition-time
// limits, and how their protocol sets are taken on.
#pragma once

#include "engine/CZarvoAssayEngine.h"
#include "generations/2011/CZarvo2011SampleRecord.h"
#include "generations/2011/Zarvo2011EngineTables.h"

#include <memory>
#include <vector>

class ZARVO_EXPORT CZarvo2011AssayEngine : public CZarvoAssayEngine, public IZarvo2011SampleStart
{
public:
    struct Form
    {
        Zarvo2011EngineTables::Spelling spelling;
        bool sharedEventStore;      // the layout's repository made with the shared event store
        int storedBaselines;        // channels whose baseline a data set carries
        const char* baselineKeyword; // with %1 for the channel
    };

    explicit CZarvo2011AssayEngine(const Form& form);

    int PrepareEventDetection() override;
    void SetEventParameters(float* linear, float* logarithmic, int channels, float width, float area, float time,
                            float* values) override;
    void ResetAssayParams() override;
    int GetApplicationParams() override;
    void GetNumErrorWarnings(bool& valid, long& count) override;

    // Sample start: the error/warning total so far and the live baselines.
    void UpdateLastNumErrWarnings() override { m_Sample.SampleStarted(*this); }
    long GetBaselineValue(long channel) const { return m_Sample.GetBaseline(channel); }
    void SetBaselineValue(long channel, long value) { m_Sample.SetBaseline(channel, value); }
    // The live baseline of a channel, 0 without event detection.
    int GetLiveBaseline(int channel);
    // The builds' baseline export: the stored (or live) baseline of a channel, 0 for an engine of another kind.
    static int ChannelBaselineOf(CZarvoAssayEngine* engine, int channel, bool stored);
    // The builds' firmware export: false for an engine of another kind.
    static bool CanAcquireOf(CZarvoAssayEngine* engine);

protected:
    // What both engines do after the base initialisation: the linear scale, the driver's maps, compensation,
    // up-sampling at 16 bits per sample, and the assay settings applied.
    void FinishInitialize(CZarvoInstrumentDriver* driver);
    // The driver's maps of a configuration the engine lays out; nothing for another.
    void UpdateInstrumentDriver(CZarvoInstrumentDriver* driver, int configuration, bool engineLayout);
    // The limit of the capillary run speed the engine holds.
    long CapillaryTimeLimit(bool extended, bool well);
    // Takes the protocols on in order after creating each; on the plate their quick clean and back flush
    // (at `quickClean` and the next) show no text for their first step.
    void AdoptProtocols(std::vector<std::unique_ptr<CZarvoProtocol>>& protocols, int quickClean = -1);
    // A 16-bit word of the stored parameter block by its byte offset.
    short BlockWord(int byteOffset) const { return GetEEPROMParams()[byteOffset / 2]; }
    int LastConfiguration() const { return Zarvo2011EngineTables::LastConfiguration(m_Form.spelling); }
    // After reading a data set its layout is no longer the one the filling was resolved for.
    void LayoutChanged() { m_fill.Invalidate(); }

    CZarvo2011SampleRecord m_Sample;

private:
    Form m_Form;
    Zarvo2011EngineTables::CEventFill m_fill;
};
