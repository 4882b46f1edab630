// The cleaning and shutdown window: the acquisition window of the plate-loader instruments turned into the
// end-of-day console. It starts the clean-and-shutdown sequence on the plate instrument (or the cleaning
// protocol of the small instrument), asks which tubes to fill and where the capillary is parked, parks it
// on request, and shows the clean history and the event log. It acquires no samples.
#pragma once

#include "device/TADAQFormDevice.h"

class QPushButton;
class TACommonZarvo;
class TCleanLogForm;
class TCleanTrayMessage;
class TLEDLabel;

// The window's own texts.
namespace CleanTexts
{
// Six lines joined by a line feed and a carriage return, in that order; the bullet is Windows-1252's 0x95.
extern const QString kParkingInstruction;
extern const QString kFillInstruction;
extern const QString kParkingPosition;
extern const QString kPhasePrefix; // "Capillary in"
} // namespace CleanTexts

// A protocol's prompt as the window shows it: nothing without "MSG::"; the title after "##TITLE::" (empty
// without one); the message between them, or everything after "MSG::".
struct TCleanPrompt
{
    bool shown = false;
    QString message;
    QString title;
    static TCleanPrompt Parse(const QString& text);
};

class TACleanShutdown : public TADAQFormDevice
{
    Q_OBJECT
public:
    static inline const QString kCleanProtocol = QStringLiteral("Clean and Shutdown Protocol");
    static inline const QString kSuperCleanProtocol = QStringLiteral("Super Clean Protocol");

    explicit TACleanShutdown(TACommonZarvo& common, QWidget* parent = nullptr);
    ~TACleanShutdown() override;

    // The dialogs the window asks through (the program's; the window makes its own without them).
    void SetForms(TCleanTrayMessage* trayMessage, TCleanLogForm* logForm);
    TCleanTrayMessage* TrayMessage() const { return mTrayMessage; }
    TCleanLogForm* LogForm() const { return mLogForm; }

    // The set-up question (also the sequencer's load-sample question): true only with OK.
    bool AskCleaningSetup();
    void StartStopCleaning();
    // "Capillary Shutdown".
    void OnBtThresholdClicked();
    void btnHistoryLogClick();
    void btnEventLogClick();
    // The library's prompt callback.
    void ShowProtocolPrompt(const QString& text);
    // The phase label reads where the capillary was parked.
    bool PhaseNamesParkedCapillary() const;

    // The library's callbacks this window reacts to.
    void ChildProtocolStarted(ZarvoHandle protocol, bool backflush);
    void SequenceComplete();
    void ProtocolAborted();
    void ShowProtocolStatus(const QString& text, int first, int second);

    // Overrides.
    void ShowPumpStatus() override;
    // The cleaning window has no sliding group to offer: its slide button is hidden.
    bool ButtonGroupHasContent() const override { return false; }
    // Nor an analysis mode: started without an instrument it offers no worklist to edit.
    bool OffersWorklistEditor() const override { return false; }
    void UpdateControlStates() override;
    void SequenceStarted(QObject* sender) override;
    void SequenceFinished(QObject* sender) override;
    void ActionStartExecute() override;
    void ActionEscapeExecute() override;
    void ProtocolStopped() override;
    void UpdateLoaderButtons() override;
    void RegisterCallbacks() override;
    void AbortWorklist() override;
    void StartBackflush() override;
    void StartStopWorklist() override { StartStopCleaning(); }
    void StartQuickClean() override { StartStopCleaning(); }
    void OpenSettings() override { OnBtThresholdClicked(); }

    QPushButton* btnEventLog = nullptr;
    QPushButton* btnHistoryLog = nullptr;
    QPushButton* BtExit = nullptr;
    TLEDLabel* LEDIntakeValve = nullptr;

protected:
    // The engine first; a failed start ends the show (the framework's hide then only shuts it down).
    void FormShow() override;
    // Steps 4, 5 and 7 to 9 of the show: the loader frame, the panels and the title bar.
    void ArrangeLoaderFrame();
    void ArrangeWindow();

private:

    TCleanTrayMessage* mTrayMessage = nullptr;
    TCleanLogForm* mLogForm = nullptr;
    bool mOwnsForms = false;
};
