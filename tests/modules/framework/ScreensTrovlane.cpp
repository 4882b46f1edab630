// The device form's worklist page as the operator sees it: empty, with containers chosen, during a run
// and for the automation server.
#include "editor/TPanelTrovlane.h"
#include "kit/TScreenRegistry.h"
#include "worklist/TWorklist.h"

#include <QCheckBox>
#include <QLineEdit>

namespace
{
// In place of the device form, without an engine: the run is the screen's own script.
class TScreenHost : public QWidget, public ITrovlaneHost
{
public:
    // The screen is page host and widget in one, so it hands itself over in both roles. It also
    // fills its whole area with the page, as no other control shares the window.
    TScreenHost()
    {
        resize(1260, 720);
        page = TrovlaneEditorCreate(*this, TTrovlaneBuildPolicy{}, this);
        // No library here: the protein-expression build's assay, as it would answer.
        WorklistAssayCode = 18;
        WorklistAssayName = QStringLiteral("SolvanePro");
        page->BtClearClick();
        page->setGeometry(rect());
        page->show();
    }
    // Zero stands for no engine: these screens have none to hand out.
    ZarvoHandle AssayEngine() const override { return 0; }
    QString SettingsIniPath() const override { return QString(); }
    bool IsAnalysisMode() const override { return false; }
    void SetCurrentContainer(int row, int column) override
    {
        currentRow = row;
        currentColumn = column;
    }
    void StartStopWorklist() override {}
    void PrintWorklist(bool) override {}
    void TrovlanePageShown(bool) override {}
    bool WorklistRunning() const override { return running; }
    int CurrentRow() const override { return currentRow; }
    int CurrentColumn() const override { return currentColumn; }
    // The return value is 0 in either case, so a missing next container shows in the row alone,
    // which stays -1 until a script sets it.
    int GetNextContainer(int& row, int& column) override
    {
        row = nextRow;
        column = nextColumn;
        return 0;
    }

    // The well pointer is used unchecked, so row and column must name a well of the plate. The
    // scripts here count both from 1.
    void Acquire(int row, int column) { page->Worklist().Plate->GetWell(row, column)->Acquire = true; }

    TPanelTrovlane* page = nullptr;
    bool running = false;
    int currentRow = -1, currentColumn = 0, nextRow = -1, nextColumn = 0;
};

// A factory is registered rather than a host, because this object is built during static
// initialisation and a widget needs the application object first. The new host is handed to the
// caller, and nothing here deletes it.
const TScreenRegistry::Add empty("framework", "trovlane-empty", [] { return new TScreenHost; });

const TScreenRegistry::Add chosen("framework", "trovlane-selected", [] {
    auto* host = new TScreenHost;
    for (int column = 1; column <= 6; ++column)
        host->Acquire(1, column);
    host->Acquire(2, 3);
    TWorklist& w = host->page->Worklist();
    w.Plate->GetTube(1)->Acquire = true;
    w.Plate->GetTube(2)->Acquire = true;
    // Rows 3 to 5 by columns 4 to 7 make 12 selected wells, clear of the acquired ones in rows 1
    // and 2, so no well carries both marks.
    for (int row = 3; row <= 5; ++row)
        for (int column = 4; column <= 7; ++column)
            w.Plate->GetWell(row, column)->Selected = true;
    // Clearing comes before tubes 3 and 4 are marked; afterwards it would take their marks away
    // again.
    host->page->Editor().DeselectAllTubes();
    w.Plate->GetTube(3)->Selected = true;
    w.Plate->GetTube(4)->Selected = true;
    host->page->Editor().FilterTubeSelection();
    // The flags above went straight into the plate, past the page's own handling, so its controls
    // have to be brought up to date here.
    host->page->UpdateWellControls();
    return host;
});

const TScreenRegistry::Add run("framework", "trovlane-run", [] {
    auto* host = new TScreenHost;
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 12; ++column)
            host->Acquire(row, column);
    host->page->Worklist().Plate->GetTube(1)->Acquire = true;
    // Current well (2, 5) and next well (2, 6) both lie within the 36 acquired ones.
    host->running = true;
    host->currentRow = 2;
    host->currentColumn = 5;
    host->nextRow = 2;
    host->nextColumn = 6;
    return host;
});

const TScreenRegistry::Add automation("framework", "trovlane-automation", [] {
    auto* host = new TScreenHost;
    // A click emits the signals an operator's click would, which setting the check state in code
    // does not fully do.
    host->page->cbZarvoLink->click();
    host->page->Settings->setText(QStringLiteral("..\\Samples\\Plate 7.SPZST"));
    host->Acquire(1, 1);
    host->Acquire(1, 2);
    host->page->Worklist().Plate->GetTube(1)->Acquire = true;
    return host;
});
} // namespace
