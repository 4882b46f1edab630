// The worklist editor's window as the operator sees it: new, with marked wells and tubes and a selection on
// the plate, and with a band of tubes selected in the rack beside the lettered wash positions.
#include "TWorkListEditorForm.h"

#include "kit/TScreenRegistry.h"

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
} // namespace
