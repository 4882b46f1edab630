// The worklist editor as the operator meets it: new, with marks and a selection of differing samples, with
// the companion program's options, and while a protocol runs; the tray view with a 96- and a 384-well plate
// and with its tubes marked.
#include "TScreenRegistry.h"

#include "acq/TAcqManager.h"
#include "acq/TTrayView.h"
#include "worklist/TTrovlaneDialog.h"
#include "acq/TTrovlanePlateView.h"
#include "acq/TTrovlaneTrayModel.h"
#include "acq/TTrovlaneTubeView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace
{
// A manager that is ready, its run controls shown, and runs a protocol when asked to.
class ScreenAcqManager : public TAcqManager
{
public:
    // The flag is fixed for the manager's lifetime, so a dialog built on it sees the protocol
    // running, or not, from its constructor on.
    explicit ScreenAcqManager(bool running) : mRunning(running) {}
    bool isAcquisitionEnabled() const override { return true; }
    bool isProtocolRunning() const override { return mRunning; }
    bool isTrayEjected() const override { return false; }
    bool isRunControlsVisible() const override { return true; }

private:
    bool mRunning;
};

// Builds the manager first because the dialog's constructor takes it. The dialog then becomes its
// parent, so deleting the returned editor deletes the manager too, and does so after the dialog's
// own destructor body has run. The caller owns the editor, which has no parent.
TTrovlaneDialog* newEditor(bool running = false)
{
    auto* manager = new ScreenAcqManager(running);
    auto* editor = new TTrovlaneDialog(nullptr, manager);
    manager->setParent(editor);
    return editor;
}

// Rows A and B marked with their own IDs, tubes 1 to 3 too; A03 and A04 differ in ID and autosave.
void markSome(TTrovlaneDialog* editor)
{
    // Rows and columns count from zero here: row 0 is A, so these are A01 to A12, and the next
    // loop marks B01 to B08.
    for (int column = 0; column < 12; ++column)
        editor->markForAcquisition(TWellLocation(0, column));
    for (int column = 0; column < 8; ++column)
        editor->markForAcquisition(TWellLocation(1, column));
    // Row -1 addresses the tubes, with the column as a zero-based tube index: 0 to 2 are tubes 1
    // to 3.
    for (int tube = 0; tube < 3; ++tube)
        editor->markForAcquisition(TWellLocation(-1, tube));
    // The sample pointers are used unchecked, so the new worklist must already hold twelve columns
    // in row 0. Column 2 becomes "Donor 3".
    for (int column = 0; column < 12; ++column)
        editor->worklist()->sample(0, column)->sampleID = QStringLiteral("Donor %1").arg(column + 1);
    editor->worklist()->sample(0, 2)->autoSaveFCS = true;
    editor->setCurrentFileName(QStringLiteral("/home/tech/Documents/Worklists/CD4 panel.xml"));
}

// Each point holds a row in x and a column in y, so {0, 2} is row 0, column 2. The Select flag
// adds to what is already selected, which lets the cells build up one by one.
void selectCells(TTrovlaneTableView* view, const QList<QPoint>& cells)
{
    for (const QPoint& cell : cells)
        view->selectionModel()->select(view->model()->index(cell.x(), cell.y()), QItemSelectionModel::Select);
}

// The registry gets a function, not a widget: these objects are constructed during static
// initialisation, when no QApplication exists yet to build widgets under. The lambda also supplies
// newEditor's default argument, which a plain function pointer would lose.
const TScreenRegistry::Add kNew("worklist", "editor-new", [] { return newEditor(); });

const TScreenRegistry::Add kMarked("worklist", "editor-marked-mixed-selection",
                                   []
                                   {
                                       TTrovlaneDialog* editor = newEditor();
                                       markSome(editor);
                                       // A03 and A04, the pair markSome gave different IDs and
                                       // autosave settings.
                                       selectCells(editor->trayView()->plateView(), {{0, 2}, {0, 3}});
                                       // Called once both cells are selected, so that the fields
                                       // are refreshed from the whole selection and not from its
                                       // first cell.
                                       editor->slotUpdateWellFields();
                                       return editor;
                                   });

const TScreenRegistry::Add kLink("worklist", "editor-zarvolink",
                                 []
                                 {
                                     TTrovlaneDialog* editor = newEditor();
                                     markSome(editor);
                                     // setChecked() emits toggled() but not clicked(), so the
                                     // click handler is called by hand, after the box has its new
                                     // state.
                                     editor->mIsZarvoLink->setChecked(true);
                                     editor->slotZarvoLinkClicked();
                                     editor->mSettingsFile->setText(
                                         QStringLiteral("/home/tech/Documents/Settings/bright beads.zst"));
                                     // Same order as above: state first, then the slot that acts
                                     // on it.
                                     editor->mEnableClogDetection->setChecked(true);
                                     editor->slotEnableClogDetection();
                                     // Row 1, column 4 is B05, one of the eight wells marked in
                                     // that row.
                                     editor->trayView()->selectWell(1, 4);
                                     return editor;
                                 });

const TScreenRegistry::Add kProtocol("worklist", "editor-during-protocol",
                                     []
                                     {
                                         TTrovlaneDialog* editor = newEditor(true);
                                         markSome(editor);
                                         // A06, a marked well whose ID is "Donor 6".
                                         editor->trayView()->selectWell(0, 5);
                                         editor->slotUpdateWellFields();
                                         return editor;
                                     });

// Sets up a tray without a parent, so ownership passes to the caller with the pointer. The plate
// gets its size before wells are marked or selected, since those calls use positions within it.
TTrayView* newTray(int rows, int columns)
{
    auto* tray = new TTrayView;
    tray->plateModel()->setSize(rows, columns);
    tray->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The tubes that kTubes marks and selects all lie below 10, outside this set.
    tray->setUnselectableTubes({10, 11, 12, 13, 14, 15, 16});
    tray->resize(rows > 8 ? 520 : 420, rows > 8 ? 520 : 460);
    return tray;
}

const TScreenRegistry::Add kTray96("worklist", "tray-96-wells",
                                   []
                                   {
                                       TTrayView* tray = newTray(8, 12);
                                       for (int column = 0; column < 12; ++column)
                                           tray->plateView()->appendToAcquisitionList(2, column);
                                       tray->selectWell(4, 6);
                                       return tray;
                                   });

const TScreenRegistry::Add kTray384("worklist", "tray-384-wells",
                                    []
                                    {
                                        TTrayView* tray = newTray(16, 24);
                                        // The marks run down a diagonal that wraps after the
                                        // sixteenth row: column 15 falls on row 15, column 16 on
                                        // row 0 and column 23 on row 7.
                                        for (int column = 0; column < 24; ++column)
                                            tray->plateView()->appendToAcquisitionList(column % 16, column);
                                        // The last well, P24; column 23 has its mark on row 7, so
                                        // this one is selected but unmarked.
                                        tray->selectWell(15, 23);
                                        return tray;
                                    });

const TScreenRegistry::Add kTubes("worklist", "tray-tubes",
                                  []
                                  {
                                      TTrayView* tray = newTray(8, 12);
                                      for (int tube : {1, 2, 3, 5, 8})
                                      {
                                          // The list takes a row and a column, so the tube number
                                          // is translated by the tray and no tube layout is
                                          // assumed here.
                                          const QModelIndex index = tray->tubeIndex(tube);
                                          tray->tubeView()->appendToAcquisitionList(index.row(), index.column());
                                      }
                                      tray->selectTube(4);
                                      return tray;
                                  });
} // namespace
