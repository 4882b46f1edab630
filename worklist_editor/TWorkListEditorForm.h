// The worklist editor's main window: it owns the worklist being edited and the rack's tube items.
#pragma once

#include "TEditorWorklist.h"
#include "worklist/TTubeItem.h"

#include <QWidget>

#include <array>
#include <memory>

class QFrame;
class TACommonZarvo;

class TWorkListEditorForm : public QWidget
{
public:
    explicit TWorkListEditorForm(const QString& versionText, QWidget* parent = nullptr);
    ~TWorkListEditorForm() override;

    // A new worklist (plate format 0, document version 4) replaces the one edited; the tube items are
    // bound to its tube places.
    void NewWorklist();

    TEditorWorklist& Worklist() { return *mWorklist; }
    std::array<TTubeItem, 16> TubeItems;
    bool Modified = false;

    // Where the plate grid (20-pixel headers, 30-pixel cells) and the tube view stand.
    QFrame* PlateGridArea = nullptr;
    QFrame* TubeViewArea = nullptr;

private:
    std::unique_ptr<TEditorWorklist> mWorklist;
};
