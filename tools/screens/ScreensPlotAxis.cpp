// Plot axes: a linear X axis with a logarithmic Y axis, and a logarithmic X axis with a linear Y axis
// from -1000 to 1000, each beside a framed plot area.
#include "TScreenRegistry.h"

#include "plots/TPlotAxis.h"
#include "plots/TPlotAxisPainter.h"

#include <QPainter>
#include <QWidget>

namespace
{
// Paints two plot areas side by side on a fixed white widget, each with a frame and its own pair
// of axes. The constructor sets the ranges of the four axis members, and painting only reads them,
// so a repaint gives the same picture. Both plots go through drawPlot, which draws the frame first
// and then the two axes, all with one shared default style.
class TAxisSample : public QWidget
{
public:
    TAxisSample()
    {
        setFixedSize(640, 320);
        // Qt fills the widget from the palette's Window colour before paintEvent, which therefore
        // clears nothing itself.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);

        mLinearX.setAxisMax(262144);
        mLogY.setAxisMax(4);
        mLogX.setAxisMax(5);
        mLinearY.setAxisMin(-1000);
        mLinearY.setAxisMax(1000);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const TPlotAxisPainter::Style style;
        drawPlot(painter, QRectF(60, 20, 221, 221), mLinearX, mLogY, style);
        drawPlot(painter, QRectF(380, 20, 221, 221), mLogX, mLinearY, style);
    }

private:
    static void drawPlot(QPainter& painter, const QRectF& area, const TPlotAxis& x, const TPlotAxis& y,
                         const TPlotAxisPainter::Style& style)
    {
        painter.setPen(QPen(Qt::black, style.plotAreaFrameWidth));
        // A pen is centred on its outline, so the frame moves out by half its width and leaves the
        // area uncovered: at width 2 the rectangle at 60, 20 starts at 59, 19.
        const double h = style.plotAreaFrameWidth / 2;
        painter.drawRect(area.adjusted(-h, -h, h, h));
        TPlotAxisPainter::drawXAxis(painter, area, x, style);
        TPlotAxisPainter::drawYAxis(painter, area, y, style);
    }

    TPlotAxis mLinearX;
    TPlotAxis mLogY{TPlotAxis::Log10Mode};
    TPlotAxis mLogX{TPlotAxis::Log10Mode};
    TPlotAxis mLinearY;
};

TScreenRegistry::Add plotAxes("plots", "plot-axes", [] { return static_cast<QWidget*>(new TAxisSample); });
} // namespace
