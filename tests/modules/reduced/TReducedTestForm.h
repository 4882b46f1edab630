// The reduced framework's test program's stand-in for an assay window: the reduced form chain on the
// DNA-fragmentation build's engine (made in its show, shut down when hidden), the sequence buttons, the
// event count at each display update, and how often the redraw tick drew and showed the flow.
#pragma once

#include "reduced/TAReducedForm.h"

class QLabel;
class QToolButton;
class TACommonZarvo;

class TReducedTestForm : public TAReducedForm
{
    Q_OBJECT
public:
    explicit TReducedTestForm(TACommonZarvo& common, QWidget* parent = nullptr);
    // The same on another engine factory (a test's).
    TReducedTestForm(TACommonZarvo& common, EngineFactory factory, QWidget* parent = nullptr);

    void UpdateDisplays() override;
    void ShowFlowInfo() override;
    void RedrawPlots(bool restart) override;
    void ResetPlots() override;

    QLabel* LEvents = nullptr;
    // "Events shown" once a redraw has shown events; cleared with the plots.
    QLabel* LEventsShown = nullptr;
    int FlowInfoShown = 0;
    int PlotsRedrawn = 0;
    bool RedrawRestarted = false;

protected:
    void FormShow() override;

private:
    QToolButton* ActionButton(QAction* action, const QString& name);

    EngineFactory mFactory;
};
