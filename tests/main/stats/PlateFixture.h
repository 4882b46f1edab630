// An analysed group "Plate1" in a group model, its runs at chosen wells with responses set directly, shown
// by a plate view over the plate model.
#pragma once

#include "../model/AnalysedFixtures.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TSession.h"
#include "regions/TAnalysisMethod.h"
#include "stats/TTableProxyDelegate.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Opens the inherited mSession to the tests. Only the pointer is stored, so the session has to
// outlive its use by the run.
class TPlateRun : public TTestRun
{
public:
    void setSession(TSession* session) { mSession = session; }
};

// Tests call addWell() for their wells first and show() afterwards, because show() applies the
// collected responses and gives the table model its root group.
class Plate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        method.setMeanParamString(QStringLiteral("GRN-B-HLin"));
        session.setName(0, QStringLiteral("Run1.fcs"));
        group = new TAnalysedGroup;
        group->setName(0, QStringLiteral("Plate1"));
        groupModel.appendTopLevelItem(group);
        group->setAnalysisMethod(&method);
        tableModel.setGroupModel(&groupModel);
        view.setTableModel(&tableModel);
        view.resize(480, 360);
        // The two connections close a loop: an anchor move in the view sets the group model's
        // current item, and the group model's change goes back to the view. Tests can therefore
        // start from either end.
        QObject::connect(&view, &TTableProxyView::signalAnchorIndexChanged, &view, [this](const QModelIndex& cell) {
            groupModel.setCurrentGroupItem(tableModel.itemAt(cell));
        });
        QObject::connect(&groupModel, &TGroupModel::currentGroupItemChanged, &view,
                         &TTableProxyView::slotCurrentGroupItemChanged);
    }
    // Takes the method out of the group while both still exist, before the members are destroyed.
    void TearDown() override { group->setAnalysisMethod(nullptr); }

    // A run at the well ("A01", or "Tube03") with the sample ID and the response.
    TAnalysedGroupItem* addWell(const QString& well, double response, const QString& sampleId = QString())
    {
        // Each run has its own allocation, so the raw pointer given to the group stays good when
        // the vector grows.
        runs.push_back(std::make_unique<TPlateRun>());
        TPlateRun* run = runs.back().get();
        const TWellLocation location(well);
        run->setRow(location.row());
        run->setColumn(location.column());
        run->setWellId(well);
        run->setSampleId(sampleId.isEmpty() ? well : sampleId);
        run->setSession(&session);
        TAnalysedGroupItem* item = group->addRun(run);
        // The response is only noted here; show() sets it after the recomputation.
        values.append({item, response});
        return item;
    }
    // Shows the group with the responses and the largest as the 100 % level.
    void show(double maximum = -1)
    {
        // Recomputing comes first, so that the responses set below are the ones that stand.
        group->recompute();
        double largest = 0;
        for (const auto& [item, value] : values)
        {
            item->setResponse(value);
            largest = std::max(largest, value);
        }
        // A negative maximum, the default, means the largest response: 40 and 80 give 80. An
        // explicit 0 is kept as 0.
        group->setReferenceValue(maximum >= 0 ? maximum : largest);
        tableModel.slotSetRootGroup(group);
        view.show();
        QApplication::processEvents();
    }
    // For plate wells only: "C05" becomes row 2, column 4. The tube rack places its cells
    // differently.
    QModelIndex cell(const QString& well) const
    {
        const TWellLocation location(well);
        return tableModel.index(location.row(), location.column());
    }
    QString currentWell() const
    {
        TGroupItem* item = groupModel.currentGroupItem();
        return item ? item->wellLocation().name() : QStringLiteral("none");
    }
    QImage render()
    {
        // The viewport is grabbed, so visualRect() coordinates address its pixels directly.
        QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (qEnvironmentVariableIsSet("PLATE_DUMP"))
            image.save(qEnvironmentVariable("PLATE_DUMP"));
        return image;
    }

    // Members are destroyed in reverse order, so the view goes before the models it is connected
    // to.
    TAnalysisMethod method;
    TSession session;
    TGroupModel groupModel;
    TAnalysedGroup* group = nullptr;
    TTableProxyModel tableModel;
    TTableProxyView view;
    std::vector<std::unique_ptr<TPlateRun>> runs;
    QList<QPair<TAnalysedGroupItem*, double>> values;
};
