#include "TWorkListEditorForm.h"

#include "TEditorRack.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TWorkListEditorForm::TWorkListEditorForm(const QString& versionText, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WorkListEditorForm"));
    setWindowTitle(QStringLiteral("Trovlane ") + versionText);
    mPlate = std::make_unique<TPlateEditor>(TEditorRack::PlateOptions(), this);
    ReplicateCount = new QComboBox(this);
    ReplicateCount->setObjectName(QStringLiteral("ReplicateCount"));
    ReplicateCount->addItem(QStringLiteral("No"));
    for (int n = 2; n <= 8; ++n)
        ReplicateCount->addItem(QString::number(n));
    mPlate->SetReplicateList(ReplicateCount);
    mPlate->UpdateWellControls = [this] { RefreshSampleControls(); };
    // Pending edits are committed by their exit events before a tube press changes the selection.
    mPlate->ClearFocus = [this] {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
    };

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(mPlate->fPlateGrid, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->addWidget(mPlate->TubeView);
    auto* replicates = new QHBoxLayout;
    replicates->addWidget(new QLabel(QStringLiteral("Do"), this));
    replicates->addWidget(ReplicateCount);
    replicates->addWidget(new QLabel(QStringLiteral("Replicates"), this));
    replicates->addStretch();
    right->addLayout(replicates);
    right->addStretch();
    layout->addLayout(right);
    NewWorklist();
}

TWorkListEditorForm::~TWorkListEditorForm() = default;

void TWorkListEditorForm::NewWorklist()
{
    auto worklist = std::make_unique<TEditorWorklist>(0);
    worklist->DocVersion = TEditorWorklist::EditorDocVersion;
    mPlate->SetWorklist(worklist.get());
    mWorklist = std::move(worklist);
    RefreshSampleControls();
    mPlate->Repaint();
    Modified = false;
}

void TWorkListEditorForm::RefreshSampleControls()
{
    mPlate->CollectSelection();
}
