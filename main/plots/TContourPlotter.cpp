/*
 * Draws a contour plot of two parameters from a density grid of the events. When the plot has a
 * backing image, paint counts the events itself, hands the grid to a second thread for smoothing
 * and draws the contours into the image in a later paint. The grid moves from mPass to mFinished,
 * and mResultPending stays set from the start of a pass until its picture is drawn, so passes
 * never overlap. Without a backing image the grid is counted and smoothed within the drawing.
 * During an acquisition dots replace the contours.
 */
#include "plots/TContourPlotter.h"

#include "kit/TConstants.h"
#include "kit/TEditSlider.h"
#include "model/TGroupItem.h"
#include "model/TPlotIterator.h"
#include "model/TRunItem.h"
#include "model/TRunItemCursor.h"
#include "plots/TDotPlotter.h"
#include "plots/TPlotBase.h"

#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const QString kLevelsKey = QString::fromLatin1(TConstants::kContourPlotNumLevels);
const QString kSmoothingKey = QString::fromLatin1(TConstants::kContourPlotSmoothing);
constexpr int kDefaultLevels = 10;
constexpr double kDefaultSigma = 1.5;

// A document may carry anything here; the plot uses it within the slider's range.
double settingWithin(const QVariant& value, double low, double high, double fallback)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    // std::clamp would let a NaN through, so it takes the fallback, as text that is no number
    // does; 50 levels become 20.
    return ok && !std::isnan(v) ? std::clamp(v, low, high) : fallback;
}

// Reads one axis's value from the event records: negative values are kept, a time is shown in seconds
// up to the parameter's range.
struct TContourAxis
{
    int offset = -1;
    bool time = false;
    float step = 1.0f;
    float limit = 0.0f;

    // The offset stays -1, and found() false, when there is no run, no such parameter or an index
    // beyond the records' parameters.
    TContourAxis(TRunItem* run, const QString& name, int parameterCount)
    {
        const int index = run ? run->parameterIndex(name) : -1;
        if (index < 0 || index >= parameterCount)
            return;
        const TParamInfo info = run->parameter(index);
        offset = info.byteOffset;
        time = name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0;
        limit = float(info.range);
        bool ok = false;
        const double timeStep = run->keyword(QStringLiteral("$TIMESTEP")).toDouble(&ok);
        // A missing or non-positive time step counts as 1; a step of 0.01 turns a raw time of 500
        // into 5 seconds.
        step = ok && timeStep > 0.0 ? float(timeStep) : 1.0f;
    }
    bool found() const { return offset >= 0; }
    float value(const char* record) const
    {
        float v;
        std::memcpy(&v, record + offset, sizeof v);
        return time ? std::min(v * step, limit) : v;
    }
};
} // namespace

TContourPlotter::TContourPlotter(QObject* parent)
    : TAbstractPlotter(parent)
    , mThread(new QThread(this))
{
    mThread->setObjectName(QStringLiteral("Contour"));
    // QThread emits started from the new thread, so the direct connection runs smoothStarted
    // there; the queued one brings smoothFinished back to the plotter's own thread.
    connect(mThread, &QThread::started, this, &TContourPlotter::smoothStarted, Qt::DirectConnection);
    connect(mThread, &QThread::finished, this, &TContourPlotter::smoothFinished, Qt::QueuedConnection);
}

TContourPlotter::~TContourPlotter()
{
    // A pass still running works on mPass and this object, and destroying a running QThread aborts
    // the program.
    mThread->wait();
}

QString TContourPlotter::plotTypeName() const
{
    return QString::fromLatin1(TConstants::kContourPlot);
}

QGroupBox* TContourPlotter::createSettingsPanel(QWidget* parent)
{
    QGroupBox* box = newSettingsPanel(parent);
    if (!box)
        return nullptr;
    connect(addSettingsSlider(box, new TEditSlider(tr("Levels"), 5, 20, box), numLevels()),
            &TEditSlider::signalValueChanged, this, &TContourPlotter::slotLevelsChanged);
    connect(addSettingsSlider(box, new TEditSlider(tr("sigma"), 0.0, 5.0, 1, box), smoothing()),
            &TEditSlider::signalValueChanged, this, &TContourPlotter::slotSmoothingChanged);
    return box;
}

void TContourPlotter::install(TPlotBase* plotWidget)
{
    if (!installSquare(plotWidget))
        return;
    addZoomButton();
}

// With a backing image the picture of the last finished pass stays on screen while the next pass smooths;
// a change that comes in meanwhile starts another pass once the finished one is drawn.
bool TContourPlotter::paint(QPaintEvent* event)
{
    if (!plot)
        return false;
    // The receiver answers by writing into busy; without one it stays false.
    bool busy = false;
    emit signalIsAcqManagerBusy(busy);
    // The dots drawn during the acquisition give way to contours of what it acquired.
    if (mAcqBusy && !busy)
        plot->setRepaintPending(true);
    mAcqBusy = busy;

    QPainter painter(plot);
    // Repaints the image and then notes its serial, by which a later paint recognises whether the
    // image still holds this picture.
    auto paintImage = [this, event](QImage& image, void* aux) {
        image.fill(Qt::white);
        QPainter imagePainter(&image);
        paintPlot(&imagePainter, event, aux);
        imagePainter.end();
        mPictureSerial = pictureSerial(image);
    };
    if (QImage* image = plot->backingImage())
    {
        if (busy)
        {
            paintImage(*image, nullptr);
            painter.drawImage(QPointF(0, 0), *image);
        }
        else
        {
            // Read before the result is drawn, as drawing it clears mResultPending. While the pass
            // still runs nothing starts, and the repaint flag stays set for the paint that
            // smoothFinished asks for.
            const bool restart = plot->repaintPending() && mResultPending;
            if (plot->repaintPending() && !mResultPending)
                startPass();
            if (mResultPending && mFinished)
            {
                mResultPending = false;
                paintImage(*image, mFinished.get());
                mFinished.reset();
            }
            else if (pictureSerial(*image) != mPictureSerial)
            {
                // A new image holds no picture yet: the plot without lines until its pass ends.
                TContourGrid none;
                // The empty grid has no range and so yields no lines; a null aux would make
                // drawData count and smooth within this paint.
                paintImage(*image, &none);
            }
            painter.drawImage(QPointF(0, 0), *image);
            if (restart && !mResultPending)
                startPass();
        }
    }
    else
        paintWithoutImage(&painter, event);
    drawOverPicture(&painter);
    return true;
}

// The counting reads the plot and its runs and stays on the calling thread; only the smoothing
// moves away. mPass must be filled before the thread starts, as smoothStarted looks for it at
// once.
void TContourPlotter::startPass()
{
    plot->setRepaintPending(false);
    mPass = std::make_unique<TContourGrid>(buildDensityGrid());
    mResultPending = true;
    mThread->start(QThread::LowPriority);
}

// On the smoothing thread: the pass's grid is the thread's alone until smoothFinished takes it back.
void TContourPlotter::smoothStarted()
{
    if (mPass)
        mPass->smooth(mPass->sigma);
    // Ends the event loop of the default run(); without this, finished would not be emitted and
    // the result would stay pending.
    mThread->exit(0);
}

void TContourPlotter::smoothFinished()
{
    mFinished = std::move(mPass);
    if (plot)
        plot->update();
}

bool TContourPlotter::acceptsRegion(TRegion* region)
{
    return isRegionOfThePair(region);
}

void TContourPlotter::drawData(QPainter* painter, void* aux)
{
    if (!plot || !painter)
        return;
    // Tested before aux, since paint passes a null aux during an acquisition and would otherwise
    // trigger a full computation.
    if (mAcqBusy)
    {
        drawEventsAsDots(painter);
        return;
    }
    if (aux)
    {
        drawContours(painter, *static_cast<const TContourGrid*>(aux));
        return;
    }
    // A plot without backing image, or a copy drawn elsewhere: a grid of its own, never the pass's.
    const TContourGrid grid = computeGrid();
    drawContours(painter, grid);
}

void TContourPlotter::drawContours(QPainter* painter, const TContourGrid& grid)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(Qt::black, 0));
    // Ten levels on a maximum of 80 run 40, 20, 10 and so on down to about 0.08. The lines are
    // mapped in this call's own copy, so the grid stays as it was.
    for (TContourLevel& level : grid.contourLevels(numLevels()))
    {
        for (QLineF& line : level.lines)
            line = grid.mapping.map(line);
        painter->drawLines(level.lines);
    }
    painter->restore();
}

TContourGrid TContourPlotter::buildDensityGrid()
{
    TContourGrid grid;
    if (!plot)
        return grid;
    grid.mapping = plot->mapping();
    grid.sigma = smoothing();
    grid.setRange(fullRange.left(), fullRange.right(), fullRange.bottom(), fullRange.top());
    TGroupItem* item = plot->baseGroupItem();
    if (!item || !item->runItem() || !grid.hasRange())
        return grid;
    const QString xName = plot->xParameter();
    const QString yName = plot->yParameter();
    const TGate* gate = plot->gate();
    // A cloud puts most events into a few cells: counting in turn into several grids keeps one increment
    // from waiting for the one before.
    constexpr int kCells = TContourGrid::kSize * TContourGrid::kSize;
    constexpr size_t kParts = 8;
    // One counter for each cell and part: event 0 counts into part 0, event 7 into part 7, event 8
    // into part 0 again. The parts are summed into the grid at the end.
    std::vector<quint32> counts(kParts * kCells, 0u);
    for (TRunItemCursor cursor(item); TGroupItem* member = cursor.current(); ++cursor.position)
    {
        TPlotIterator it(member, gate, 0);
        const TContourAxis x(member->runItem(), xName, it.parameterCount);
        const TContourAxis y(member->runItem(), yName, it.parameterCount);
        if (!x.found() || !y.found())
            break;
        // Locals, not the axes' members, for the same reason as the events'.
        const TContourAxis xAxis = x, yAxis = y;
        const TPlotEventRun events(it);
        quint32* const parts = counts.data();
        const char* record = events.records;
        for (int i = 0; i < events.count; ++i, record += events.stride)
        {
            // Near the end this address lies past the last record; a prefetch does not fault on
            // it.
            __builtin_prefetch(record + TPlotIterator::kPrefetchRecords * events.stride);
            quint32 regionBits;
            if (!events.passes(i, regionBits))
                continue;
            // With both axes from 0 to 1000, x = 500 falls in column 63 (500 * 127 / 1000 = 63.5)
            // and y = 0 in row 0, giving cell 63 * 128 + 0 = 8064. A NaN gives -1 and is not
            // counted.
            const int cell = grid.cellOf(xAxis.value(record), yAxis.value(record));
            if (cell >= 0)
                ++parts[size_t(i % kParts) * kCells + size_t(cell)];
        }
    }
    double* values = grid.values();
    for (size_t part = 0; part < kParts; ++part)
        for (size_t cell = 0; cell < size_t(kCells); ++cell)
            values[cell] += double(counts[part * kCells + cell]);
    return grid;
}

TContourGrid TContourPlotter::computeGrid()
{
    TContourGrid grid = buildDensityGrid();
    grid.smooth(grid.sigma);
    return grid;
}

void TContourPlotter::drawEventsAsDots(QPainter* painter)
{
    TDotPlotter::drawDots(plot, painter, 100.0, false);
}

int TContourPlotter::numLevels()
{
    // Clamped first, then cut to a whole number: 7.9 gives 7.
    return plot ? int(settingWithin(plot->plotProperty(kLevelsKey, kDefaultLevels), 5, 20, kDefaultLevels))
                : kDefaultLevels;
}

double TContourPlotter::smoothing()
{
    return plot ? settingWithin(plot->plotProperty(kSmoothingKey, kDefaultSigma), 0.0, 5.0, kDefaultSigma)
                : kDefaultSigma;
}

void TContourPlotter::setNumLevels(int levels)
{
    if (plot)
        plot->setPlotProperty(kLevelsKey, std::clamp(levels, 5, 20));
}

// A NaN is stored as the default 1.5, so slotSmoothingChanged needs no check of its own.
void TContourPlotter::setSmoothing(double sigma)
{
    if (plot)
        plot->setPlotProperty(kSmoothingKey, settingWithin(sigma, 0.0, 5.0, kDefaultSigma));
}

void TContourPlotter::slotLevelsChanged(double levels)
{
    // A NaN has no defined conversion to int; it is ignored and the old setting stays.
    if (!std::isnan(levels))
        setNumLevels(int(std::clamp(levels, 5.0, 20.0)));
}

void TContourPlotter::slotSmoothingChanged(double value)
{
    setSmoothing(value);
}
