// The worklist editor's main window: it owns the worklist being edited, and shows its plate as the grid
// and its tube places as the rack, with the framework's selection in the editor's layout.
#pragma once

#include "TEditorWorklist.h"
#include "editor/TPlateEditor.h"

#include <QWidget>

#include <memory>

class QComboBox;

class TWorkListEditorForm : public QWidget
{
public:
    explicit TWorkListEditorForm(const QString& versionText, QWidget* parent = nullptr);
    ~TWorkListEditorForm() override;

    // A new worklist (plate format 0, document version 4) replaces the one edited; the tube items are
    // made anew on its tube places, the wash positions reserved, nothing selected.
    void NewWorklist();

    TEditorWorklist& Worklist() { return *mWorklist; }
    // The plate grid fPlateGrid, the tube view TubeView, the 16 tube items (TubeItems[1..16]) and the
    // selection state.
    TPlateEditor& Plate() { return *mPlate; }
    bool Modified = false;

    // "No", "2" .. "8"; up to "15" while only tube places are selected.
    QComboBox* ReplicateCount = nullptr;

private:
    // Runs whenever the selection has changed: the selected list, and the replicate entries it allows.
    void RefreshSampleControls();

    std::unique_ptr<TEditorWorklist> mWorklist;
    // After the worklist: the grid and the tube view go with it before the worklist they draw.
    std::unique_ptr<TPlateEditor> mPlate;
};
