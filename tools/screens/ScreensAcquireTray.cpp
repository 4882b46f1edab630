// The tray view of the Acquire mode as a technician meets it: a worklist half acquired with the sample being
// acquired marked, the end of a worklist with the capillary parked in its tube, the single-sample look
// without tubes, and the worklist editor with a plate and tubes marked.
#include "TScreenRegistry.h"

#include "acq/TAcqTrayView.h"
#include "acq/TTrayView.h"
#include "worklist/TTrovlaneDialog.h"
#include "acq/TTrovlaneTrayModel.h"

namespace
{
// Wells of rows A to C and tubes 1 to 4 on the worklist; the first done ones acquired.
void fillWorklist(TAcqTrayView* tray, int acquiredWells, int acquiredTubes)
{
    // Counts wells across rows, not within one: with 15 acquired, the whole of row A and B01 to
    // B03 get state 3, and the remaining wells of the three rows get state 1.
    int done = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 12; ++column)
            tray->setWellState(row, column, done++ < acquiredWells ? 3 : 1);
    // Tubes count from one here, while rows and columns count from zero, hence the <= against the
    // number acquired.
    for (int tube = 1; tube <= 4; ++tube)
        tray->setTubeState(tube, tube <= acquiredTubes ? 3 : 1);
}

// The common size for the tray screens; a factory that hides the tubes resizes the view again
// afterwards.
TAcqTrayView* makeTray()
{
    auto* tray = new TAcqTrayView;
    tray->resize(360, 400);
    return tray;
}

const TScreenRegistry::Add kRunning("acquire", "tray-worklist-running",
                                    []
                                    {
                                        TAcqTrayView* tray = makeTray();
                                        fillWorklist(tray, 15, 4);
                                        // Row 1, column 3 is well 1 * 12 + 3 = 15 counted from
                                        // zero, the first one after the 15 acquired. Change the
                                        // two together, or the marked well no longer follows the
                                        // finished ones.
                                        tray->setCurrentWell(tray->plateModel()->index(1, 3));
                                        return tray;
                                    });

const TScreenRegistry::Add kParked("acquire", "tray-worklist-parked",
                                   []
                                   {
                                       TAcqTrayView* tray = makeTray();
                                       // 36 is three rows of twelve, so the worklist is done to
                                       // its last well and tube.
                                       fillWorklist(tray, 36, 4);
                                       // Tube 7 lies outside the worklist's tubes 1 to 4, so the
                                       // current tube is not one of those acquired.
                                       tray->setCurrentTube(tray->tubeIndex(7));
                                       // The last well of the worklist, C12, is the selected one,
                                       // apart from the current tube.
                                       tray->selectWell(2, 11);
                                       return tray;
                                   });

const TScreenRegistry::Add kSingle("acquire", "tray-single-sample",
                                   []
                                   {
                                       TAcqTrayView* tray = makeTray();
                                       // With the tubes hidden the view needs less height, so the
                                       // 400 from makeTray is cut to 269.
                                       tray->setTubesVisible(false);
                                       tray->resize(360, 269);
                                       for (int column = 0; column < 5; ++column)
                                           tray->setWellState(0, column, 3);
                                       // The sixth well of row A, next after the five given state
                                       // 3 in the loop above. fillWorklist is not used here, so
                                       // the other wells keep their initial state.
                                       tray->setCurrentWell(tray->plateModel()->index(0, 5));
                                       return tray;
                                   });

const TScreenRegistry::Add kEditor("acquire", "worklist-editor",
                                   []
                                   {
                                       auto* editor = new TTrovlaneDialog(nullptr, nullptr);
                                       // All of row A and the first half of row B are marked, so
                                       // the plate shows a full and a partly marked row.
                                       for (int column = 0; column < 12; ++column)
                                           editor->markForAcquisition(TWellLocation(0, column));
                                       for (int column = 0; column < 6; ++column)
                                           editor->markForAcquisition(TWellLocation(1, column));
                                       // Row -1 stands for the tubes, and the column then holds
                                       // the tube's index from zero.
                                       for (int tube = 0; tube < 3; ++tube)
                                           editor->markForAcquisition(TWellLocation(-1, tube));
                                       editor->setCurrentFileName(
                                           QStringLiteral("/home/tech/Documents/Worklists/CD4 panel.xml"));
                                       // B03 is among the marked wells of row B, so the selection
                                       // is seen on top of a mark.
                                       editor->trayView()->selectWell(1, 2);
                                       return editor;
                                   });
} // namespace
