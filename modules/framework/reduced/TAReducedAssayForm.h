// What the DNA-fragmentation and cytotoxicity windows share on the reduced form: the gating dot plot with its
// two cross cursors, "Enable Gating" and the threshold line, the cell count group, and the adjust panel's
// FSC gain, flow rate and refresh rate groups with Done and Abort; the engine is made at show and shut
// down at hide.
#pragma once

#include "plot/KrelOlderPanel.h"
#include "reduced/TAReducedForm.h"

#include <QRect>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TKrelCrossCursor;
class TKrelThresHold;

class TAReducedAssayForm : public TAReducedForm
{
    Q_OBJECT
public:
    using TPanel = TKrelOlderPanel;

    explicit TAReducedAssayForm(EngineFactory factory, QWidget* parent = nullptr);
    ~TAReducedAssayForm() override;

    // The engine the shown window made; none while hidden.
    static ZarvoHandle ShownEngine();

    // A stored sample is shown with its analysis settings read first.
    void ShowCurrentSample() override;
    // A sample acquires the window's termination count; adjusting acquires until stopped.
    void ActionStartExecute() override;
    void ActionThresholdExecute(QObject* sender) override;
    // The gating dot plot takes the mouse only while adjusting runs.
    void SequenceStarted(QObject* sender) override;
    void SequenceFinished(QObject* sender) override;
    // The gain and flow-rate groups too.
    void EnableInstrumentControls(bool enabled) override;
    void ExtendGainChoices() override;

    // " FSC Gain " clicked: the instrument's gain and the label; changed settings while adjusting.
    void RGPDGainChange(QObject* sender);
    // " Flow Rate " while its group is enabled: changed settings, the speed to the engine and the run.
    void RGFlowrateChange();
    // A gating cursor moved (its OnChange).
    virtual void GatingCursorChange() {}
    bool GatingTicked() const;

    TPanel GatingDotPlot;
    std::unique_ptr<TKrelCrossCursor> GatingCursor1, GatingCursor2;

    QGroupBox* GBPD = nullptr;
    QLabel* LTFSC = nullptr;
    QLabel* LFSC = nullptr;
    QCheckBox* cbGated = nullptr;
    QGroupBox* GBAdjust = nullptr;
    QGroupBox* RGPDGain = nullptr;
    QButtonGroup* PDGainButtons = nullptr;
    QGroupBox* RGFlowrate = nullptr;
    QButtonGroup* FlowrateButtons = nullptr;
    QGroupBox* RGAcqMode = nullptr;
    QButtonGroup* AcqModeButtons = nullptr;
    QPushButton* BtStopAdjust = nullptr;
    QPushButton* BtAbortAdjust = nullptr;

protected:
    // Where each window places the adjust panel's groups: the panel, the gain group's width and the gain
    // label's, and the column of the flow rate and refresh rate groups.
    struct TAdjustLayout
    {
        QString title;
        QRect group;
        int gainWidth = 0;
        int labelWidth = 0;
        int left = 0;
        int width = 0;
    };

    void FormHide() override;
    // Before the base show: the engine of the window's factory.
    void MakeWindowEngine();
    void BuildCellCount(QWidget* parent);
    // The adjust panel up to its refresh rate group; the window adds its voltage tracks, then Done and Abort
    // side by side from (left, top), after which the panel is hidden until adjusting.
    void BuildAdjustPanel(const TAdjustLayout& layout);
    void FinishAdjustPanel(int left, int top);
    // A black cross cursor on the gating dot plot at (x, y).
    std::unique_ptr<TKrelCrossCursor> MakeGatingCursor(double x, double y);
    // The dotted red vertical threshold line on the gating dot plot; a move writes the master threshold.
    std::unique_ptr<TKrelThresHold> MakeThresholdLine();
    // The gating cursors held within 1..4095 and shown in the edits of cursor 1 and 2.
    void ShowGatingCursors(QLineEdit& x1, QLineEdit& y1, QLineEdit& x2, QLineEdit& y2);
    // " Cell Count " of count events in the engine's flow volume.
    void ShowCellCount(int32_t count);
    // The engine's capillary speed shown in " Flow Rate " without running its handler.
    void LoadStoredFlowRate();
    // The instrument's FSC gain chosen in " FSC Gain " without running its handler.
    void ChooseInstrumentGain();

private:
    EngineFactory mFactory;
};
