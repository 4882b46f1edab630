// The worklist editor's window as the operator sees it: new, with marked wells and tubes and a selection on
// the plate, with a band of tubes selected in the rack beside the lettered wash positions, with SolvanePlus
// and its limits, with a marked selection in the sample controls; and its messages and alerts.
#include "TTrovlaneCsv.h"
#include "TWashAndMixAlert.h"
#include "TWorkListEditorForm.h"

#include "app/TModuleStart.h"
#include "app/TAZarvoMsg.h"
#include "kit/TDialogRunner.h"
#include "kit/TScreenRegistry.h"
#include "worklist/TSaveAlert.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{
QPoint CellCentre(TPlateEditor& plate, int row, int column)
{
    return plate.fPlateGrid->CellRect(column, row).center();
}

void Mark(TWorkListEditorForm& form)
{
    TWellArray& wells = *form.Worklist().Plate;
    for (int column = 1; column <= 6; ++column)
        wells.GetWell(1, column)->Acquire = true;
    for (int column = 3; column <= 8; ++column)
        wells.GetWell(3, column)->Acquire = true;
    wells.GetWell(6, 10)->Acquire = true;
    for (int index : {1, 4, 7})
        wells.GetTube(index)->Acquire = true;
}

const TScreenRegistry::Add window("Trovlane", "editor-window",
                                  [] { return new TWorkListEditorForm(QStringLiteral("3.0")); });

const TScreenRegistry::Add wells("Trovlane", "editor-marked-wells-selection", [] {
    auto* form = new TWorkListEditorForm(QStringLiteral("3.0"));
    Mark(*form);
    TPlateEditor& plate = form->Plate();
    // A drag from B2 to D5.
    const QPoint from = CellCentre(plate, 2, 2), to = CellCentre(plate, 4, 5);
    plate.fPlateGridMouseDown({}, from.x(), from.y());
    plate.fPlateGridMouseMove(to.x(), to.y());
    plate.fPlateGridMouseUp(to.x(), to.y());
    return form;
});

const TScreenRegistry::Add band("Trovlane", "editor-tube-band", [] {
    auto* form = new TWorkListEditorForm(QStringLiteral("3.0"));
    Mark(*form);
    TPlateEditor& plate = form->Plate();
    // A band from tube 3's circle to tube 8's: places 3 to 8.
    plate.fTubeViewMouseDown({}, 300, 70);
    plate.fTubeViewMouseMove(250, 40);
    plate.fTubeViewMouseMove(190, 25);
    plate.fTubeViewMouseUp(190, 25);
    return form;
});

// The window as shown, its assay list built.
TWorkListEditorForm* Shown()
{
    auto* form = new TWorkListEditorForm(QStringLiteral("3.0"));
    form->show();
    return form;
}

const TScreenRegistry::Add solvanePlus("Trovlane", "editor-solvaneplus", [] {
    TWorkListEditorForm* form = Shown();
    TScopedDialogHandler ok([](TDialogRunner::Request&) { return 1; });
    const int entry = form->Assay->findText(QStringLiteral("Zarvo SolvanePlus"));
    form->Assay->setCurrentIndex(entry);
    emit form->Assay->activated(entry);
    return form;
});

const TScreenRegistry::Add sampleControls("Trovlane", "editor-sample-controls", [] {
    TWorkListEditorForm* form = Shown();
    Mark(*form);
    TWell& b3 = *form->Worklist().Plate->GetWell(3, 4);
    b3.SampleID = QStringLiteral("Patient 12 day 3");
    b3.Replicates = 2;
    b3.DilutionFactor = 12.5;
    TPlateEditor& plate = form->Plate();
    const QPoint at = CellCentre(plate, 3, 4);
    plate.fPlateGridMouseDown({}, at.x(), at.y());
    plate.fPlateGridMouseUp(at.x(), at.y());
    return form;
});

const TScreenRegistry::Add errorCells("Trovlane", "message-error-cells", [] {
    QStringList cells;
    for (int line = 2; line <= 21; ++line)
        cells << QStringLiteral("E%1").arg(line);
    // The program's message form, set up as the window sets it.
    TAZarvoMsg* msg = new TAZarvoMsg;
    SetUpTrovlaneMsg(*msg);
    msg->LMsg->setText(TTrovlaneCsv::ErrorCellsMessage(cells));
    msg->BtCancel->hide();
    return msg;
});

const TScreenRegistry::Add saveAlert("Trovlane", "save-alert", [] { return new TSaveAlert; });

const TScreenRegistry::Add washAlert("Trovlane", "wash-and-mix-alert", [] { return new TWashAndMixAlert; });
} // namespace
