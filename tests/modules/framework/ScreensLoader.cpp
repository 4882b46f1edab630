// The loader frames and the device window as the operator sees them: the loader frame of the standard and
// the protein-expression tray with a well selected, the tray message's two questions, the device window in
// acquisition and in analysis, and the Vimo2 model's panel.
#include "app/TZarvoCore.h"
#include "device/TADAQFormDevice.h"
#include "kit/TDialogRunner.h"
#include "kit/TScreenRegistry.h"
#include "device/ILoaderPanel.h"
#include "loader/TAAutoLoaderMsg.h"
#include "loader/TAutoLoader.h"
#include "loader/TAutoLoaderBase.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstring>

namespace
{
// The calls the device window makes on show and poll, answered like an idle instrument.
void IdleInstrument()
{
    // The same work area on each machine, so the device window's layout does not vary with the
    // desktop.
    Vcl::SetWorkArea(QRect(0, 0, 1280, 1024));
    // The table belongs to the one core instance and is changed in place. The entries stay after
    // the screen is done, and a second call simply installs the same answers again.
    auto& t = TZarvoCore::Instance().Table();
    // The answers are constants, so this window's screens differ through the form's own fields and
    // not through the instrument.
    t.ZarvoRunDriver_GetMotorPosition = [](ZarvoHandle) { return 0.f; };
    t.ZarvoRunDriver_GetMotorActualSpeed = [](ZarvoHandle) { return 0.f; };
    t.ZarvoRunDriverDriverTivan_GetFlowRate = [](ZarvoHandle, int32_t* rate)
    {
        *rate = 40;
        return int32_t(0);
    };
    t.ZarvoRunDriver_GetStatus = [](ZarvoHandle) { return int32_t(0); };
    t.ZarvoRunDriver_IsMotorAtEOS = [](ZarvoHandle) { return false; };
    t.ZarvoRunDriver_IsMotorAtWaste = [](ZarvoHandle) { return false; };
    t.ZarvoRunDriver_GetMotorHalfStepStatus = [](ZarvoHandle) { return int32_t(0); };
    t.ZarvoRunDriverDriverTivan_Abort = [](ZarvoHandle) { return int32_t(0); };
    // Index 0 reads 725 and any other 650, which keeps the two voltages apart on the window.
    t.ZarvoRunDriverDriverTivan_GetPMHighVoltage = [](ZarvoHandle, int32_t pm, int32_t* value)
    {
        *value = pm == 0 ? 725 : 650;
        return int32_t(0);
    };
    t.ZarvoRunDriverDriverTivan_SetPMHighVoltage = [](ZarvoHandle, int32_t, int32_t) { return int32_t(0); };
    t.ZarvoRunDriver_GetFlowConstant = [](ZarvoHandle) { return 0.0995f; };
    // Returns the length of the text, 7, without its terminator. The buffer needs room for 8
    // characters, as strncpy adds no terminator when the text fills the size given.
    t.ZarvoInstrumentDriver_GetSerialNumber = [](ZarvoHandle, char* buffer, int32_t size)
    {
        std::strncpy(buffer, "ZS-1042", size_t(size));
        return int32_t(7);
    };
    t.ZarvoLoadDriver_IsTrayMoving = [](ZarvoHandle) { return false; };
    t.ZarvoInstrumentDriverTivan96_RegisterDeviceNotification = [](ZarvoHandle, int32_t) { return int32_t(0); };
    t.GetAccessRights = [] { return 2; };
    t.EnableRAWDataFileGeneration = [](bool) { return true; };
}

// Builds the frame with one well selected and a line in the status bar. The tray type is set
// before the selection, since row 3, column 5 names a place in the layout that the type decides.
// Panel 1 of the status bar is left as the frame made it.
TAutoLoader* LoaderFrame(int trayType)
{
    auto* frame = new TAutoLoader;
    frame->Tray->SetTrayType(trayType);
    frame->Tray->SetSelectable(true);
    frame->Tray->SetSelection(3, 5);
    frame->SB->SetPanelText(0, QStringLiteral("Next Step button clicked."));
    frame->SB->SetPanelText(2, QStringLiteral("Tray loaded"));
    return frame;
}

// The tray message as it stands while the question is asked: the question is answered at once, which
// leaves the form as the operator saw it.
TAAutoLoaderMsg* TrayQuestion(bool backflush)
{
    auto* form = new TAAutoLoaderMsg;
    // Without this handler the ask calls below would wait for an operator. It answers each request
    // with 1 and lasts until the function returns, so the form handed back is no longer under it.
    TScopedDialogHandler answer([](TDialogRunner::Request&) { return 1; });
    // The place the question starts from: row 0, column 11 for the backflush, row 2, column 7 for
    // the well. The variables are not read again after the call.
    int row = backflush ? 0 : 2, column = backflush ? 11 : 7;
    if (backflush)
        form->AskBackflushPlace(QStringLiteral("Select the wash place for the backflush and press OK."), row,
                                column);
    else
        form->AskWell(QStringLiteral("Select the well to adjust settings on, or click OK to take the one shown."),
                      row, column);
    // Written after the question has been answered, so that it is the text left standing on the
    // label whichever of the two questions was asked.
    form->Label1->setText(QStringLiteral("Click on a well or tube to select it."));
    return form;
}

// The device window with its state filled in once its own show has run. Both analysis and
// Vimo2Instrument are set by the builders before the show, where analysis is read.
struct DeviceScreen : TADAQFormDevice
{
    bool analysis = false;
    void FormShow() override
    {
        TADAQFormDevice::FormShow();
        // Called for both modes, so the acquisition screen is also put into its mode explicitly
        // and does not rely on the window's default.
        SetAnalysisMode(analysis);
        if (analysis)
        {
            for (const char* line : {"0001:Plate 7 / A1", "0002:Plate 7 / A2", "0003:Plate 7 / A3"})
                SampleListBox->addItem(QString::fromLatin1(line));
            // Rows count from 0, so this selects the second entry, 0002:Plate 7 / A2. The items
            // have to be in the list first, as there is no row 1 to select in an empty one.
            SampleListBox->setCurrentRow(1);
            VSOutlookBar->setCurrentWidget(VSOutlookBar->Group(QStringLiteral("VSAnalysisSampleList")));
            // The pause of the sliding panel is replaced by an empty function, so the panel opens
            // without waiting. This has to come before the click below, which starts the slide.
            SlidePause = [](int) {};
            OnShowLeftPanelClicked();
        }
        // Comes last, so that the loader buttons are worked out from the mode set above.
        UpdateLoaderButtons();
    }
    // An empty list keeps the arguments of the test program from being taken as the device
    // window's own.
    QStringList CommandLine() const override { return {}; }
};
} // namespace

// These constants stand outside the unnamed namespace, but const at namespace scope gives them
// internal linkage, so the same names may be used in other files.
const TScreenRegistry::Add loaderStandard("framework", "loader-frame-type0", [] { return LoaderFrame(0); });
const TScreenRegistry::Add loaderProtein("framework", "loader-frame-type4", [] { return LoaderFrame(4); });
const TScreenRegistry::Add askWell("framework", "tray-message-ask-well", [] { return TrayQuestion(false); });
const TScreenRegistry::Add askBackflush("framework", "tray-message-ask-backflush-place",
                                        [] { return TrayQuestion(true); });
const TScreenRegistry::Add deviceAcquisition("framework", "device-acquisition",
                                             []
                                             {
                                                 // Each builder of a device window scripts the
                                                 // instrument itself, before creating the form,
                                                 // because screens may be built in any order and
                                                 // another one may have left different answers in the
                                                 // shared table.
                                                 IdleInstrument();
                                                 auto* form = new DeviceScreen;
                                                 form->LMLTitle->setText(QStringLiteral("Zarvo SolvanePro"));
                                                 return form;
                                             });
const TScreenRegistry::Add deviceAnalysis("framework", "device-analysis",
                                          []
                                          {
                                              IdleInstrument();
                                              auto* form = new DeviceScreen;
                                              // Set before the form is returned, since FormShow
                                              // reads it to choose the mode and to fill the sample
                                              // list.
                                              form->analysis = true;
                                              form->LMLTitle->setText(QStringLiteral("Zarvo SolvanePro"));
                                              return form;
                                          });
const TScreenRegistry::Add vimo2("framework", "device-vimo2-acquisition-group-box",
                                 []
                                 {
                                     IdleInstrument();
                                     auto* form = new DeviceScreen;
                                     // The flag goes in before the window is shown, so the show
                                     // already runs with the model set. The mode stays
                                     // acquisition, because analysis keeps its default of false.
                                     form->Vimo2Instrument = true;
                                     form->LMLTitle->setText(QStringLiteral("Zarvo SolvanePro"));
                                     return form;
                                 });
