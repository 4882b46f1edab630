// The plotter of contour plots: the plot's gated events binned into a 128 x 128 grid over the parameters'
// full range, smoothed by a Gaussian and drawn as black lines at successive halvings of the maximum. With
// a backing image the smoothing runs on a thread of its own and the previous picture stays until the new
// one is ready; while an acquisition runs the events are drawn as dots instead.
#pragma once

#include "plots/TAbstractPlotter.h"
#include "plots/TContourGrid.h"

#include <memory>

class QThread;

class TContourPlotter : public TAbstractPlotter
{
    Q_OBJECT

public:
    explicit TContourPlotter(QObject* parent = nullptr);
    // Waits for a pass that is still smoothing.
    ~TContourPlotter() override;

    QString plotTypeName() const override;
    QGroupBox* createSettingsPanel(QWidget* parent) override;
    void install(TPlotBase* plotWidget) override;
    bool paint(QPaintEvent* event) override;
    bool acceptsRegion(TRegion* region) override;
    // aux: null to compute the grid here, else the smoothed TContourGrid of a finished pass.
    void drawData(QPainter* painter, void* aux) override;
    // The counts of the plot's gated events over the full range, raw; the mapping and sigma of now.
    virtual TContourGrid buildDensityGrid();
    virtual void drawEventsAsDots(QPainter* painter);

    // Kept within the settings' slider ranges; what is not a number reads as the default.
    int numLevels();
    double smoothing();
    void setNumLevels(int levels);
    void setSmoothing(double sigma);
    // The grid a drawing without a pass computes: built and smoothed.
    TContourGrid computeGrid();

    QThread* smoothingThread() const { return mThread; }
    bool isResultPending() const { return mResultPending; }
    bool isAcqBusy() const { return mAcqBusy; }

public slots:
    void smoothStarted();
    void smoothFinished();
    void slotLevelsChanged(double levels);
    void slotSmoothingChanged(double value);

private:
    void startPass();
    void drawContours(QPainter* painter, const TContourGrid& grid);

    QThread* mThread = nullptr;
    // Owned by the running pass from its start until smoothFinished hands it back as mFinished.
    std::unique_ptr<TContourGrid> mPass;
    std::unique_ptr<TContourGrid> mFinished;
    bool mResultPending = false;
    bool mAcqBusy = false;
    // The backing image that holds a picture of this plotter's (by its serial number): a new image is
    // blank until its first pass ends.
    qint64 mPictureSerial = -1;
};
