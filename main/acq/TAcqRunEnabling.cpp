/*
 * Turns a TAcqRunState into a table of which controls are enabled, with one function for each
 * look. Both functions depend on the state alone and finish with addCommonRules; readUserRights is
 * the one place that asks for the current user's rights, so it has to run before the rules are
 * computed. A control without an entry counts as disabled in isEnabled, whereas
 * TAcqRunControls::applyEnabling leaves it untouched.
 */
#include "acq/TAcqRunEnabling.h"

#include "kit/TAccessRights.h"
#include "kit/TConstants.h"

using C = TAcqRunControl;

void TAcqRunState::readUserRights()
{
    // No role is the most restricted of all: what an operator may not do, nor may such a user.
    operatorUser = TAccessRights::currentUserLevel() <= 0;
    overrideBarred =
        TAccessRights::appliesToCurrentUser(QString::fromLatin1(TConstants::kDisableAcquisitionSettingsOverride));
}

bool TAcqRunEnabling::isEnabled(TAcqRunControl control) const
{
    const auto found = enabled.find(control);
    return found != enabled.end() && found->second;
}

namespace
{
// Both looks: the count gate and Clear Events serve adjusting only; the tray follows the instrument.
void addCommonRules(const TAcqRunState& s, TAcqRunEnabling& result)
{
    const bool gateOff = s.linkMode || !s.adjusting;
    result.enabled[C::CountGate] = !gateOff;
    result.enabled[C::ClearEvents] = !gateOff;
    result.enabled[C::Tray] = !(s.linkMode || s.protocolRunning);
}
} // namespace

TAcqRunEnabling worklistRunEnabling(const TAcqRunState& s)
{
    TAcqRunEnabling result;
    auto& on = result.enabled;
    // A paused worklist still counts as running, hence the pair of flags. Paused, with no protocol
    // running and the tray in, this is false, so adjusting, cleaning and ejecting are open. With
    // the tray out it is true: Eject goes off and Load comes on, and the two are never on
    // together.
    const bool busyTray = (s.worklistRunning && !s.worklistPaused) || s.protocolRunning || s.trayOut;
    const bool pausedInProtocol = s.worklistPaused && s.protocolRunning;

    on[C::EditWorklist] = !s.protocolRunning;
    on[C::StartWorklist] = !(s.worklistRunning || s.trayOut || s.protocolRunning);
    on[C::StopWorklist] = !(!s.worklistRunning || pausedInProtocol);
    on[C::AdjustSettings] = !busyTray;
    // Reads the entry written just above, as the next rule does. Keep Adjust Settings before both:
    // operator[] would otherwise insert false and disable them.
    on[C::SaveSettings] = s.sessionOpen && s.settingsAdjusted && on[C::AdjustSettings] && !s.operatorUser;
    on[C::RetrieveSettings] = !(!s.sessionOpen || !on[C::AdjustSettings] || s.overrideBarred);
    on[C::PauseWorklist] = !(!s.worklistRunning || s.worklistPaused);
    on[C::ResumeWorklist] = !(!s.worklistRunning || s.trayOut || pausedInProtocol);
    on[C::NextStep] = s.protocolRunning;
    on[C::Abort] = s.worklistRunning || s.protocolRunning;
    on[C::LoadTray] = !((s.worklistRunning && !s.worklistPaused) || s.protocolRunning || !s.trayOut);
    on[C::EjectTray] = !busyTray;
    for (C cleaning : {C::CleaningTools, C::Backflush, C::QuickClean, C::CleanAndRinse})
        on[cleaning] = !busyTray;
    on[C::AnalyseTab] = !(s.worklistRunning || s.protocolRunning);
    addCommonRules(s, result);
    return result;
}

TAcqRunEnabling singleSampleRunEnabling(const TAcqRunState& s)
{
    TAcqRunEnabling result;
    result.singleSampleLook = true;
    auto& on = result.enabled;
    const bool running = s.protocolRunning;
    const bool pending = s.samplePending;

    on[C::StartWorklist] = !(running || s.sessionOpen);
    on[C::ResumeWorklist] = s.sessionOpen && s.settingsAdjusted && !running && !pending;
    on[C::SaveCurrentSample] = s.sessionOpen && !running && pending;
    on[C::AdjustSampleSettings] = !(running || pending);
    on[C::SaveSettings] = s.sessionOpen && s.settingsAdjusted && !running && !pending && !s.operatorUser;
    on[C::RetrieveSettings] = s.sessionOpen && !running && !pending && !s.overrideBarred;
    on[C::NextStep] = running;
    on[C::Abort] = running;
    on[C::CloseSession] = s.sessionOpen && !running && !pending;
    for (C cleaning : {C::CleaningTools, C::Backflush, C::QuickClean})
        on[cleaning] = !(running || pending);
    on[C::AutoSaveCheck] = !(running || !s.sessionOpen);
    on[C::AutoStartCheck] = on[C::AutoSaveCheck];
    on[C::AnalyseTab] = !(pending || running || s.sessionOpen);
    addCommonRules(s, result);

    // The sample fields are typed in between samples: with a session, adjusted settings and nothing running.
    result.sampleFieldsEditable = s.sessionOpen && s.settingsAdjusted && !running;
    // Three cases follow. Ready for the next sample, the count is typed in and captioned as events
    // to acquire. With a sample pending and nothing running, it is writable but not editable, and
    // the caption is left alone. Once the fields close, the caption returns to the total count.
    result.countEditable = result.sampleFieldsEditable && !pending;
    result.countWritable = result.countEditable || pending;
    if (result.countEditable)
        result.countLook = TAcqCountLook::EventsToAcquire;
    else if (!result.sampleFieldsEditable)
        result.countLook = TAcqCountLook::TotalCount;
    return result;
}
