/*
 * Lays out the loader's buttons, tray and status bar, and passes clicks on without acting on them
 * itself. A button runs its Ac handler, which calls the matching method of Clicks if a receiver is
 * set. Text comes back through ShowAction, which writes both the status bar and the event log.
 * Clicks on the frame and on the tray's wells take a separate path, through the hooks given to
 * SetClickHooks.
 */
#include "loader/TAutoLoader.h"

#include "app/TCommonZarvo.h"
#include "loader/TAutoLoaderBase.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclDialogs.h"

#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

TAutoLoader::TAutoLoader(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("AutoLoader"));
    setFixedSize(355, 260);
    // The frame may stand over the corner of the plots: its face hides them.
    setAutoFillBackground(true);
    // One row describes one button: the member that receives it, its object name, its caption and
    // its handler. Adding a row creates, places and connects a button in one go.
    struct ButtonEntry
    {
        QPushButton** button;
        const char* name;
        const char* caption;
        void (TAutoLoader::*action)();
    };
    // The order is the order on screen. Tops run 2, 28, 54 and so on, so the ninth button starts
    // at 210 and ends at 234, just above the status bar at 241; a tenth would run into it.
    const ButtonEntry entries[] = {
        {&BtTrovlane, "BtTrovlane", "Worklist Editor", &TAutoLoader::AcTrovlaneClick},
        {&BtStartStop, "BtStartStop", "Start Worklist", &TAutoLoader::AcStartStopClick},
        {&BtThreshold, "BtThreshold", "Settings", &TAutoLoader::AcThresholdClick},
        {&BtPauseResume, "BtPauseResume", "Pause", &TAutoLoader::AcPauseResumeClick},
        {&BtNext, "BtNext", "Next", &TAutoLoader::AcNextClick},
        {&BtAbort, "BtAbort", "Abort", &TAutoLoader::AcAbortClick},
        {&BtBackflush, "BtBackflush", "Backflush", &TAutoLoader::AcBackflushClick},
        {&BtQuickClean, "BtQuickClean", "Quick Clean", &TAutoLoader::AcQuickCleanClick},
        {&BtLoadEject, "BtLoadEject", "Load Tray", &TAutoLoader::AcLoadEjectClick},
    };
    constexpr int kColumn = 122;
    constexpr int kStep = 26;
    int top = 2;
    for (const ButtonEntry& entry : entries)
    {
        auto* button = new QPushButton(QString::fromLatin1(entry.caption), this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setGeometry(2, top, kColumn - 4, kStep - 2);
        connect(button, &QPushButton::clicked, this, entry.action);
        *entry.button = button;
        top += kStep;
    }
    // Lies exactly over BtQuickClean and shares its handler, so only one of the two should be
    // visible at a time. It must come after the loop, which creates BtQuickClean. The doubled
    // ampersand shows as a single one.
    BtMaybeClean = new QPushButton(QStringLiteral("Clean && Rinse"), this);
    BtMaybeClean->setObjectName(QStringLiteral("BtMaybeClean"));
    BtMaybeClean->setGeometry(BtQuickClean->geometry());
    BtMaybeClean->hide();
    connect(BtMaybeClean, &QPushButton::clicked, this, &TAutoLoader::AcQuickCleanClick);

    Tray = new TAutoLoaderBase(this);
    Tray->setObjectName(QStringLiteral("Tray"));
    Tray->move(kColumn - 1, 2);

    SB = new TVclStatusBar(3, 150, this);
    SB->setObjectName(QStringLiteral("SB"));
    SB->setGeometry(0, 260 - 19, 355, 19);
    SB->setFixedHeight(19);
    const std::pair<const char*, int> panels[] = {{"Action", 280}, {"Position", 2}, {"Eject/loaded", 150}};
    for (int i = 0; i < 3; ++i)
    {
        SB->Panel(i)->setObjectName(QString::fromLatin1(panels[i].first));
        SB->SetPanelWidth(i, panels[i].second);
    }

    OpenWorklistDialog = new QFileDialog(this, QStringLiteral("Select a Worklist"));
    OpenWorklistDialog->setObjectName(QStringLiteral("OpenWorklistDialog"));
    OpenWorklistDialog->setDefaultSuffix(QStringLiteral("ZWL"));
    OpenWorklistDialog->selectFile(QStringLiteral("*.ZWL"));
    OpenWorklistDialog->setNameFilters(Vcl::QtNameFilters(QStringLiteral("Zarvo Worklist files (*.zwl)|*.zwl")));
    OpenWorklistDialog->setFileMode(QFileDialog::ExistingFile);
    OpenWorklistDialog->setOption(QFileDialog::ReadOnly, false);
    // AllDirs keeps folders listed whatever the name filter says, and Writable leaves out files
    // that cannot be written.
    OpenWorklistDialog->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Writable);
    OpenWorklistDialog->setAcceptMode(QFileDialog::AcceptOpen);
}

// The switch has no default, so a compiler can warn when a new enumerator is missing. A value
// outside the enum gives nullptr, and the buttons stay owned by the frame.
QPushButton* TAutoLoader::Button(ELoaderButton button) const
{
    switch (button)
    {
    case ELoaderButton::Trovlane: return BtTrovlane;
    case ELoaderButton::StartStop: return BtStartStop;
    case ELoaderButton::Threshold: return BtThreshold;
    case ELoaderButton::PauseResume: return BtPauseResume;
    case ELoaderButton::Next: return BtNext;
    case ELoaderButton::Abort: return BtAbort;
    case ELoaderButton::Backflush: return BtBackflush;
    case ELoaderButton::QuickClean: return BtQuickClean;
    case ELoaderButton::LoadEject: return BtLoadEject;
    case ELoaderButton::MaybeClean: return BtMaybeClean;
    }
    return nullptr;
}

// Like the handlers below, does nothing while Clicks is unset, so the frame can be shown before a
// receiver is attached.
void TAutoLoader::AcTrovlaneClick()
{
    if (Clicks)
        Clicks->OpenWorklistEditor();
}

void TAutoLoader::AcStartStopClick()
{
    if (Clicks)
        Clicks->StartStopWorklist();
}

void TAutoLoader::AcThresholdClick()
{
    if (Clicks)
        Clicks->OpenSettings();
}

void TAutoLoader::AcPauseResumeClick()
{
    if (Clicks)
        Clicks->PauseResumeWorklist();
}

void TAutoLoader::AcNextClick()
{
    if (Clicks)
        Clicks->NextStep();
}

void TAutoLoader::AcAbortClick()
{
    if (Clicks)
        Clicks->AbortWorklist();
}

void TAutoLoader::AcBackflushClick()
{
    if (Clicks)
        Clicks->StartBackflush();
}

// Serves both BtQuickClean and BtMaybeClean; the receiver is not told which one was pressed.
void TAutoLoader::AcQuickCleanClick()
{
    if (Clicks)
        Clicks->StartQuickClean();
}

void TAutoLoader::AcLoadEjectClick()
{
    if (Clicks)
        Clicks->LoadEjectTray();
}

// The status panel is written even when there is no TACommonZarvo, in which case the log entry is
// skipped. Repeating the same text passes it to the log again.
void TAutoLoader::ShowAction(const QString& text)
{
    SB->SetPanelText(0, text);
    if (TACommonZarvo* common = TACommonZarvo::Instance())
        common->EventLog().AddEntry(text);
}

// Only switches off; callers enable the buttons they need again one by one, for instance through
// Button.
void TAutoLoader::DisableAllButtons()
{
    for (QPushButton* button : {BtStartStop, BtThreshold, BtPauseResume, BtNext, BtAbort, BtBackflush,
                                BtQuickClean, BtLoadEject, BtTrovlane})
        button->setEnabled(false);
}

void TAutoLoader::SetTrayType(int type)
{
    Tray->SetTrayType(type);
}

// Replaces both hooks at once. The frame's hook may be empty, as it is tested before each call;
// the tray's is handed on to the tray.
void TAutoLoader::SetClickHooks(std::function<void()> frame, std::function<void()> tray)
{
    mFrameClick = std::move(frame);
    Tray->OnWellsClick = std::move(tray);
}

void TAutoLoader::mouseReleaseEvent(QMouseEvent* event)
{
    // Runs for a release of any mouse button. The base class is called afterwards, so the hook
    // must not delete this frame.
    if (mFrameClick)
        mFrameClick();
    QFrame::mouseReleaseEvent(event);
}
