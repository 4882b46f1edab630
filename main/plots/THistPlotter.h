// The plotter of histograms: the gated events of the plot's run counted on the X parameter into 256 bins,
// optionally smoothed with a Gaussian kernel, drawn as a filled area against a count axis whose top the user
// picks; in an analysed group the histograms of the wells in the plot's overlay model on top of each other.
#pragma once

#include "plots/TAbstractPlotter.h"

#include <QPolygonF>
#include <QVector>

#include <array>
#include <complex>
#include <vector>

class THistPlotter : public TAbstractPlotter
{
    Q_OBJECT

public:
    static constexpr int kBins = 256;
    // The count scale the custom entry accepts.
    static constexpr int kMaxCount = 2000000;
    static constexpr double kDefaultSigma = 1.5;

    explicit THistPlotter(QObject* parent = nullptr);
    ~THistPlotter() override;

    QString plotTypeName() const override;
    QGroupBox* createSettingsPanel(QWidget* parent) override;
    void install(TPlotBase* plotWidget) override;
    void setUpInterface() override;
    bool dropEvent(QDropEvent* event) override;
    void zoomToRubberBand() override;
    void pan() override;
    bool acceptsRegion(TRegion* region) override;
    void updateXAxisFromParameter() override;
    void updateYAxisFromParameter() override;
    void popupYParameterSelector(QMouseEvent* event) override;
    void yAxisPressEvent(QMouseEvent* event) override;
    void yLabelPressEvent(QMouseEvent* event) override;
    void drawData(QPainter* painter, void* aux) override;
    virtual void changeCountScale(QMouseEvent* event);
    // The value of the entry chosen, 0 for "Custom Count", -1 when the menu was dismissed.
    virtual int countScaleMenu(QMouseEvent* event);

    int countScale() const { return mCountScale; }
    // Sigma in bins, within the slider's 0 to 5.
    double smoothing() const;
    void setSmoothing(double sigma);
    // The counts of the histogram drawn last.
    const std::array<qint32, kBins>& bins() const { return mBins; }
    // Smooths the bins in place with a Gaussian of that sigma, keeping their total up to truncation.
    void smoothBins(double sigma);

public slots:
    void slotSelectCount();
    void popupNewRegionMenu() override;
    void popupStatMarkerMenu() override;
    void slotSmoothingChanged(double value);

private:
    // How one histogram is drawn: an overlay row's settings or the plot's own default.
    struct Look;
    enum class Counted
    {
        Drawn,
        Skipped,
        Stop
    };
    Counted countItem(TGroupItem* item, double scale);
    void drawBins(QPainter* painter, const Look& look, double left, double scale);
    static TPlotAxis countAxis(const TPlotAxis& from, int value, double majorTickInterval);
    void restoreCountAxis();
    int askCustomCount();

    int mCountScale = 100;
    int mSelectedCountEntry = -1;
    std::array<qint32, kBins> mBins{};
    QPolygonF mPolygon;
    // The kernel's transform depends on sigma only; it is kept for the last sigma used.
    double mKernelSigma = -1.0;
    std::vector<std::complex<double>> mKernelTransform;
    std::vector<std::complex<double>> mData;
};
