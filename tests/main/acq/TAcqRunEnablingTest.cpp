// The run controls' enabling rules, one table per look: each row a state of the manager and the controls
// that come out enabled (every other control of the look's table disabled).
#include "acq/TAcqRunEnabling.h"
#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "support/TScopedUserRole.h"

#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using C = TAcqRunControl;
using Controls = std::set<C>;

// One line of a table. The name appears in the failure message, since a loop over rows gives no
// other hint of which state failed.
struct Row
{
    std::string name;
    TAcqRunState state;
    Controls enabled;
};

// Reduces the result to the enabled controls. A control that is disabled and one that is absent
// from the map both drop out, so the tests check the map's size or single keys separately.
Controls enabledOf(const TAcqRunEnabling& result)
{
    Controls on;
    for (const auto& [control, enabled] : result.enabled)
        if (enabled)
            on.insert(control);
    return on;
}

// Takes the set by value and so leaves the caller's constant alone. Removing a control that is not
// in the set does nothing, so a mistaken removal goes unnoticed here.
Controls without(Controls all, const Controls& removed)
{
    for (C control : removed)
        all.erase(control);
    return all;
}

// Has to stay above kWorklistIdle, which is built from it: constants in one source file are
// initialised in the order they are defined.
const Controls kCleaning = {C::CleaningTools, C::Backflush, C::QuickClean, C::CleanAndRinse};

Controls with(Controls base, const Controls& more)
{
    base.insert(more.begin(), more.end());
    return base;
}

// Sets the listed flags through pointers to members and leaves the others at their defaults, so a
// row names only what differs from the idle state.
TAcqRunState state(std::initializer_list<bool TAcqRunState::*> flags)
{
    TAcqRunState s;
    for (bool TAcqRunState::*flag : flags)
        s.*flag = true;
    return s;
}

using S = TAcqRunState;

// Idle with the tray in: what a technician sees before the first worklist.
const Controls kWorklistIdle = with({C::EditWorklist, C::StartWorklist, C::AdjustSettings, C::EjectTray,
                                     C::AnalyseTab, C::Tray},
                                    kCleaning);
} // namespace

TEST(RunEnabling, WorklistLookFollowsItsTable)
{
    // Saving needs an open, adjusted session and a user who is not an operator, while retrieving
    // needs an open session and no override bar. The two rights are therefore tested apart.
    // Adjusting gives the same four controls whether or not a paused worklist is behind it, and
    // link mode takes the count gate and Clear Events away from that set.
    const Row rows[] = {
        {"idle, no session", {}, kWorklistIdle},
        {"tray out, nothing running", state({&S::trayOut, &S::sessionOpen, &S::settingsAdjusted}),
         {C::EditWorklist, C::LoadTray, C::AnalyseTab, C::Tray}},
        {"session open and adjusted, supervisor", state({&S::sessionOpen, &S::settingsAdjusted}),
         with(kWorklistIdle, {C::SaveSettings, C::RetrieveSettings})},
        {"session open, not adjusted", state({&S::sessionOpen}), with(kWorklistIdle, {C::RetrieveSettings})},
        {"operator may retrieve but not save", state({&S::sessionOpen, &S::settingsAdjusted, &S::operatorUser}),
         with(kWorklistIdle, {C::RetrieveSettings})},
        {"override barred may save but not retrieve",
         state({&S::sessionOpen, &S::settingsAdjusted, &S::overrideBarred}),
         with(kWorklistIdle, {C::SaveSettings})},
        {"worklist sampling", state({&S::worklistRunning, &S::protocolRunning, &S::sessionOpen, &S::settingsAdjusted}),
         {C::StopWorklist, C::PauseWorklist, C::ResumeWorklist, C::NextStep, C::Abort}},
        {"paused while adjusting", state({&S::worklistRunning, &S::worklistPaused, &S::protocolRunning, &S::adjusting}),
         {C::NextStep, C::Abort, C::CountGate, C::ClearEvents}},
        {"paused between samples",
         state({&S::worklistRunning, &S::worklistPaused, &S::sessionOpen, &S::settingsAdjusted}),
         with({C::EditWorklist, C::StopWorklist, C::AdjustSettings, C::SaveSettings, C::RetrieveSettings,
               C::ResumeWorklist, C::Abort, C::EjectTray, C::Tray},
              kCleaning)},
        {"paused with the tray out", state({&S::worklistRunning, &S::worklistPaused, &S::trayOut}),
         {C::EditWorklist, C::StopWorklist, C::Abort, C::LoadTray, C::Tray}},
        {"adjusting outside a worklist", state({&S::protocolRunning, &S::adjusting, &S::sessionOpen}),
         {C::NextStep, C::Abort, C::CountGate, C::ClearEvents}},
        {"adjusting in link mode", state({&S::protocolRunning, &S::adjusting, &S::linkMode}), {C::NextStep, C::Abort}},
        {"link mode idle keeps the tray shut", state({&S::linkMode}), without(kWorklistIdle, {C::Tray})},
    };
    for (const Row& row : rows)
    {
        const TAcqRunEnabling result = worklistRunEnabling(row.state);
        EXPECT_EQ(enabledOf(result), row.enabled) << row.name;
        // Ensures that a control left out of the map is not mistaken for a disabled one: the
        // worklist look must give an answer for all 20 of its controls in every state.
        EXPECT_EQ(result.enabled.size(), 20u) << row.name;
        EXPECT_FALSE(result.singleSampleLook);
        EXPECT_EQ(result.enabled.count(C::CloseSession), 0u) << "not a control of the worklist look";
    }
}

TEST(RunEnabling, SingleSampleLookFollowsItsTableAndOpensTheSampleFieldsBetweenSamples)
{
    struct SingleRow
    {
        Row row;
        bool fields;
        // Compared with countEditable, whereas countWritable below has its own flag. They differ
        // while a sample is pending, when the count is writable but not editable.
        bool countFocus;
        bool countWritable;
        TAcqCountLook look;
    };
    // Leaves out Clean & Rinse, which is why the shared kCleaning set is not used for this look.
    const Controls idleCleaning = {C::CleaningTools, C::Backflush, C::QuickClean};
    const Controls sessionIdle = with({C::AdjustSampleSettings, C::RetrieveSettings, C::CloseSession,
                                       C::AutoSaveCheck, C::AutoStartCheck, C::Tray},
                                      idleCleaning);
    // A pending sample keeps the count writable even before the settings are adjusted again, but
    // opens the other sample fields only once they are. The look is Unchanged only in the adjusted
    // case, so that the label already shown survives.
    const SingleRow rows[] = {
        {{"no session", {}, with({C::StartWorklist, C::AdjustSampleSettings, C::AnalyseTab, C::Tray}, idleCleaning)},
         false, false, false, TAcqCountLook::TotalCount},
        {{"session, not adjusted", state({&S::sessionOpen}), sessionIdle},
         false, false, false, TAcqCountLook::TotalCount},
        {{"session adjusted, supervisor", state({&S::sessionOpen, &S::settingsAdjusted}),
          with(sessionIdle, {C::ResumeWorklist, C::SaveSettings})},
         true, true, true, TAcqCountLook::EventsToAcquire},
        {{"operator, override barred", state({&S::sessionOpen, &S::settingsAdjusted, &S::operatorUser,
                                                &S::overrideBarred}),
          without(with(sessionIdle, {C::ResumeWorklist}), {C::RetrieveSettings})},
         true, true, true, TAcqCountLook::EventsToAcquire},
        {{"adjusting", state({&S::sessionOpen, &S::protocolRunning, &S::adjusting}),
          {C::NextStep, C::Abort, C::CountGate, C::ClearEvents}},
         false, false, false, TAcqCountLook::TotalCount},
        {{"acquiring a sample", state({&S::sessionOpen, &S::settingsAdjusted, &S::protocolRunning}),
          {C::NextStep, C::Abort}},
         false, false, false, TAcqCountLook::TotalCount},
        {{"sample pending", state({&S::sessionOpen, &S::settingsAdjusted, &S::samplePending}),
          {C::SaveCurrentSample, C::AutoSaveCheck, C::AutoStartCheck, C::Tray}},
         true, false, true, TAcqCountLook::Unchanged},
        {{"sample pending before adjusting again", state({&S::sessionOpen, &S::samplePending}),
          {C::SaveCurrentSample, C::AutoSaveCheck, C::AutoStartCheck, C::Tray}},
         false, false, true, TAcqCountLook::TotalCount},
        {{"link mode", state({&S::linkMode, &S::adjusting, &S::protocolRunning}), {C::NextStep, C::Abort}},
         false, false, false, TAcqCountLook::TotalCount},
    };
    for (const SingleRow& r : rows)
    {
        const TAcqRunEnabling result = singleSampleRunEnabling(r.row.state);
        EXPECT_EQ(enabledOf(result), r.row.enabled) << r.row.name;
        EXPECT_TRUE(result.singleSampleLook);
        // enabledOf() cannot tell a missing control from a disabled one, so the key itself is
        // looked up to show that this look has no say over the worklist editor.
        EXPECT_EQ(result.enabled.count(C::EditWorklist), 0u) << "not a control of the single-sample look";
        EXPECT_EQ(result.sampleFieldsEditable, r.fields) << r.row.name;
        EXPECT_EQ(result.countEditable, r.countFocus) << r.row.name;
        EXPECT_EQ(result.countWritable, r.countWritable) << r.row.name;
        EXPECT_EQ(result.countLook, r.look) << r.row.name;
    }
}

TEST(RunEnabling, UserRightsComeFromTheRoleAndTheOverrideRight)
{
    struct Case
    {
        int role;
        int barredRole; // the role whose override is restricted; -1 none
        bool operatorUser;
        bool overrideBarred;
    };
    // The pair 1 and 0 shows that a bar belongs to its own role: barring role 0 leaves role 1
    // free. With 2 and 2 the bar is stored for the user's own role and still has no effect.
    const Case cases[] = {
        {-1, -1, true, false}, // no role is restricted as the most restricted role
        {0, -1, true, false}, {0, 0, true, true},    {1, 1, false, true},
        {1, 0, false, false}, {2, 2, false, false}, // an administrator is never restricted
    };
    for (const Case& k : cases)
    {
        TScopedUserRole user(k.role);
        if (k.barredRole >= 0)
        {
            // The store lives only inside this block on purpose. QSettings writes pending changes
            // when it is destroyed, so the entry is in the file before readUserRights() runs.
            QSettings store(QDir(TAccessRights::rightsDir()).filePath(QStringLiteral("AccessRights.ini")),
                            QSettings::IniFormat);
            // The slash makes the role name a section of the INI file, so each role has its own
            // entry for the same right.
            store.setValue(TAccessRights::roleName(k.barredRole) + QLatin1Char('/') +
                               QLatin1String(TConstants::kDisableAcquisitionSettingsOverride),
                           true);
        }
        TAcqRunState state;
        state.readUserRights();
        EXPECT_EQ(state.operatorUser, k.operatorUser) << k.role << " " << k.barredRole;
        EXPECT_EQ(state.overrideBarred, k.overrideBarred) << k.role << " " << k.barredRole;
    }
}
