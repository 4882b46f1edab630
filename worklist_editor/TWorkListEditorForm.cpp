#include "TWorkListEditorForm.h"

#include "TEditorRack.h"

#include <QFrame>
#include <QHBoxLayout>

namespace
{
constexpr int HeaderSize = 20;
constexpr int CellSize = 30;
}

TWorkListEditorForm::TWorkListEditorForm(const QString& versionText, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WorkListEditorForm"));
    setWindowTitle(QStringLiteral("Trovlane ") + versionText);
    auto* layout = new QHBoxLayout(this);
    PlateGridArea = new QFrame(this);
    PlateGridArea->setObjectName(QStringLiteral("fPlateGrid"));
    PlateGridArea->setFixedSize(HeaderSize + 12 * CellSize, HeaderSize + 8 * CellSize);
    PlateGridArea->setFrameShape(QFrame::Box);
    TubeViewArea = new QFrame(this);
    TubeViewArea->setObjectName(QStringLiteral("TubeView"));
    TubeViewArea->setFixedSize(TEditorRack::ViewWidth, TEditorRack::ViewHeight);
    TubeViewArea->setFrameShape(QFrame::Box);
    layout->addWidget(PlateGridArea, 0, Qt::AlignTop);
    layout->addWidget(TubeViewArea, 0, Qt::AlignTop);
    NewWorklist();
}

TWorkListEditorForm::~TWorkListEditorForm() = default;

void TWorkListEditorForm::NewWorklist()
{
    auto worklist = std::make_unique<TEditorWorklist>(0);
    worklist->DocVersion = TEditorWorklist::EditorDocVersion;
    TEditorRack::Bind(TubeItems, worklist->Wells());
    mWorklist = std::move(worklist);
    Modified = false;
}
