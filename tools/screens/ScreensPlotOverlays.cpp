// The overlay dialog over a histogram plot of well A01 whose list holds four more wells of its analysed
// group, with different line styles, colours and fills, one well hidden, a row moved and row 3 selected; and
// the same dialog with its help shown.
#include "TScreenRegistry.h"
#include "TScreenRun.h"

#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "plots/TOverlayDialog.h"
#include "plots/TOverlayModel.h"
#include "plots/TOverlayTableView.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"

#include <QHeaderView>
#include <QPushButton>

#include <deque>
#include <memory>

namespace
{
// The wells, their group and the plot the dialog shows; owned by the dialog.
class TOverlayScreenData : public QObject
{
public:
    explicit TOverlayScreenData(QWidget* dialog) : QObject(dialog)
    {
        mGroup.setAnalysisMethod(&mMethod);
        const char* const samples[] = {"Control", "Drug A 1uM", "Drug A 10uM", "Drug B 1uM", "Drug B 10uM"};
        QList<TGroupItem*> dragged;
        for (int i = 0; i < 5; ++i)
        {
            TScreenRun& run = mRuns.emplace_back(std::initializer_list<std::pair<const char*, const char*>>{
                {"GRN-B-HLin", "GRN"}, {"GRN-B-HLog", "GRN"}});
            run.setRow(0);
            run.setColumn(i);
            run.setSampleId(QString::fromLatin1(samples[i]));
            TAnalysedGroupItem* item = mGroup.addRun(&run);
            if (i == 0)
                mFirst = item;
            else
                dragged.append(item);
        }
        mPlot = std::make_unique<TPlotBase>();
        mPlot->setPlotName(QStringLiteral("GRN Histogram"));
        mPlot->slotSetBaseGroupItem(mFirst);
        TGroupItemListMimeData data;
        data.setItems(dragged);
        TOverlayModel* model = mPlot->attachedModel();
        model->dropMimeData(&data, Qt::CopyAction, -1, -1, QModelIndex());
        const int styles[] = {1, 2, 3, 4};
        for (int row = 1; row < model->rowCount(); ++row)
        {
            TOverlayItemHead* head = model->headAt(row);
            head->setLineStyle(styles[row - 1]);
            head->setLineColor(QColor::fromHsv(60 * row, 255, 160));
        }
        model->headAt(2)->setFill(false);
        model->item(2, TOverlayItem::kFill - TOverlayItem::kFirstKind)->setCheckState(Qt::Unchecked);
        model->headAt(4)->setShow(false);
        model->item(4, TOverlayItem::kShow - TOverlayItem::kFirstKind)->setCheckState(Qt::Unchecked);
        model->setVisualOrder({0, 3, 1, 2, 4});
    }
    ~TOverlayScreenData() override { mGroup.setGroup(nullptr); }

    TPlotBase* plot() const { return mPlot.get(); }

private:
    TAnalysisMethod mMethod;
    TAnalysedGroup mGroup;
    std::deque<TScreenRun> mRuns;
    TAnalysedGroupItem* mFirst = nullptr;
    std::unique_ptr<TPlotBase> mPlot;
};

TOverlayDialog* overlayDialog()
{
    auto* dialog = new TOverlayDialog;
    auto* data = new TOverlayScreenData(dialog);
    dialog->setPlot(data->plot());
    dialog->tableView()->selectRow(1);
    return dialog;
}

TScreenRegistry::Add dialog("plots", "overlay-dialog", [] { return static_cast<QWidget*>(overlayDialog()); });

TScreenRegistry::Add help("plots", "overlay-dialog-help",
                          []
                          {
                              TOverlayDialog* dialog = overlayDialog();
                              // Help is asked for after the dialog is on screen, which hides the hints on
                              // showing.
                              QMetaObject::invokeMethod(dialog->helpButton(), "click", Qt::QueuedConnection);
                              return static_cast<QWidget*>(dialog);
                          });
} // namespace
