// The drawing of the dose-response tab: the current analysed group's points (concentration against
// response in percent), its fitted curve and the interpolated point, in red. It only reads the group: the
// tab brings the group up to date before it asks for a repaint.
#pragma once

#include "plots/TAbstractPlotter.h"

#include <QPointer>

class TGroup;
class TGroupModel;

class TIC50Plotter : public TAbstractPlotter
{
    Q_OBJECT

public:
    explicit TIC50Plotter(QObject* parent = nullptr);
    ~TIC50Plotter() override;

    QString plotTypeName() const override;
    // Only the copy action: the tab has no tool bar.
    void install(TPlotBase* plotWidget) override;
    void drawData(QPainter* painter, void* aux) override;

    TGroupModel* groupModel() const { return mGroupModel; }
    void setGroupModel(TGroupModel* model);

public slots:
    void slotCurrentGroupChanged(TGroup* group);

private:
    QPointer<TGroupModel> mGroupModel;
};
