#include "plots/THistPlotter.h"

#include "kit/TConstants.h"
#include "kit/TDialogRunner.h"
#include "kit/TEditSlider.h"
#include "kit/TParallelSlices.h"
#include "model/FourierTransform.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TEventListIterator.h"
#include "model/TPlotIterator.h"
#include "model/TRunItem.h"
#include "model/TRunItemCursor.h"
#include "plots/TOverlayModel.h"
#include "plots/TPlotBase.h"
#include "regions/TRegion.h"

#include <QAction>
#include <QCursor>
#include <QDropEvent>
#include <QGroupBox>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const QString kSmoothingKey = QString::fromLatin1(TConstants::kHistPlotSmoothing);
constexpr int kTransformSize = 2 * THistPlotter::kBins;
constexpr int kTransformSizes[2] = {1, kTransformSize};
// Runs shorter than this are counted by the drawing thread alone.
constexpr int kSerialBelow = 50000;
// The count-scale menu's entries after "Custom Count" (which stands at 0).
constexpr int kCountValues[] = {0, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};

// Counts values into the histogram's bins a block at a time: first the bins of a block of events, a loop
// without branches, then the increments, spread over four partial counts because neighbouring events mostly
// fall into the same bin and each increment would otherwise wait for the one before.
struct TBinTally
{
    static constexpr int kBlock = 256;
    static constexpr int kNaN = THistPlotter::kBins; // a spare bin that is never drawn

    TBinTally(float step, double scale) : step(step), scale(scale) {}

    // Values below zero count in the first bin and those past the top in the last; NaN counts nowhere.
    int binOf(float v) const
    {
        const double b = double(v * step) * scale;
        const double clamped = b > 0.0 ? (b < 255.0 ? b : 255.0) : 0.0;
        return v == v ? int(clamped) : kNaN;
    }

    // Counts events first to end - 1 of the iterator's run that pass its gate: without a gate or region words
    // every event; with them every record is read too and the passing bins kept, which keeps the reading a
    // stream the hardware foresees.
    void countEvents(const TEventListIterator& it, int offset, int first, int end)
    {
        const char* data = it.data + ptrdiff_t(first) * it.stride + offset;
        const quint32* words = it.gate && it.bits ? it.bits + first : nullptr;
        for (; first < end; first += kBlock)
        {
            const int n = std::min(kBlock, end - first);
            int kept = 0;
            if (!words)
            {
                for (; kept < n; ++kept, data += it.stride)
                    bins[kept] = binOf(valueAt(data));
            }
            else
            {
                for (int k = 0; k < n; ++k, data += it.stride)
                {
                    bins[kept] = binOf(valueAt(data));
                    kept += int(it.wordPasses(words[k]));
                }
                words += n;
            }
            count(kept);
        }
    }

    static float valueAt(const char* data)
    {
        float v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }

    void count(int n)
    {
        int k = 0;
        for (; k + 4 <= n; k += 4)
        {
            ++parts[0][bins[k]];
            ++parts[1][bins[k + 1]];
            ++parts[2][bins[k + 2]];
            ++parts[3][bins[k + 3]];
        }
        for (; k < n; ++k)
            ++parts[0][bins[k]];
    }

    const float step;
    const double scale;
    int bins[kBlock];
    qint32 parts[4][THistPlotter::kBins + 1] = {};
};

// A document may carry any value; the drawing uses the slider's range, and its default for no number.
double clampedSigma(const QVariant& value)
{
    bool ok = false;
    const double sigma = value.toDouble(&ok);
    if (!ok || std::isnan(sigma))
        return THistPlotter::kDefaultSigma;
    return std::clamp(sigma, 0.0, 5.0);
}

int clampedCount(int count)
{
    return std::clamp(count, 1, THistPlotter::kMaxCount);
}

QPoint globalPosition(const QMouseEvent* event)
{
    return event ? event->globalPosition().toPoint() : QCursor::pos();
}

} // namespace

struct THistPlotter::Look
{
    TWellLocation well;
    bool show = true;
    int lineStyle = 0;
    QColor lineColor = Qt::black;
    bool fill = true;
    QColor fillColor = QColor(255, 0, 0, 128);

    Look() = default;
    explicit Look(const TOverlayItemHead* head)
        : well(head->wellLocation()), show(head->show()), lineStyle(head->lineStyle()),
          lineColor(head->lineColor()), fill(head->fill()), fillColor(head->fillColor())
    {
    }
};

THistPlotter::THistPlotter(QObject* parent) : TAbstractPlotter(parent), mPolygon(kBins + 2) {}

THistPlotter::~THistPlotter() = default;

QString THistPlotter::plotTypeName() const
{
    return QString::fromLatin1(TConstants::kHistPlot);
}

QGroupBox* THistPlotter::createSettingsPanel(QWidget* parent)
{
    QGroupBox* box = newSettingsPanel(parent);
    if (box)
        connect(addSettingsSlider(box, new TEditSlider(tr("sigma"), 0.0, 5.0, 1, box), smoothing()),
                &TEditSlider::signalValueChanged, this, &THistPlotter::slotSmoothingChanged);
    return box;
}

// A histogram has no Y parameter: its Y axis counts events, from 0 to the plot's count scale.
void THistPlotter::install(TPlotBase* plotWidget)
{
    plot = plotWidget;
    if (!plot)
        return;
    plot->setYParameter(QString());
    plot->setAspectRatio(1.618033988749895);
    plot->updateLayout();
    plot->redraw();
    setUpInterface();
    mCountScale = clampedCount(plot->histoCount());
    TPlotAxis axis = plot->yAxis();
    axis.setMode(TPlotAxis::LinearMode);
    plot->setYAxis(countAxis(axis, mCountScale, 20.0));
    plot->setYAxisLabel(tr("Count"));
    addZoomButton();
}

void THistPlotter::setUpInterface()
{
    TAbstractPlotter::setUpInterface();
    if (!plot)
        return;
    overlayButton = addToolButton(
        QStringLiteral("btnOverlay"), tr("Edit Overlay List"), QStringLiteral(":/Auvelle/forms_32x32.png"),
        QStringLiteral(":/Auvelle/forms_24x24.png"), QStringLiteral(":/Auvelle/forms_16x16.png"));
    if (overlayButton)
        connect(overlayButton->defaultAction(), &QAction::triggered, this,
                &THistPlotter::slotShowOverlayDialog);
}

// Wells dropped on the plot of an analysed group become overlays.
bool THistPlotter::dropEvent(QDropEvent* event)
{
    TGroupItem* item = plot ? plot->baseGroupItem() : nullptr;
    TOverlayModel* model = plot ? plot->attachedModel() : nullptr;
    if (!event || !item || !item->analysedGroup() || !item->analysisMethod() || !model)
        return false;
    model->dropMimeData(event->mimeData(), event->proposedAction(), -1, -1, QModelIndex());
    event->acceptProposedAction();
    slotShowOverlayDialog();
    return true;
}

// Zooming and panning act on X only: the count axis goes back to its full range.
void THistPlotter::zoomToRubberBand()
{
    TAbstractPlotter::zoomToRubberBand();
    restoreCountAxis();
}

void THistPlotter::pan()
{
    TAbstractPlotter::pan();
    restoreCountAxis();
}

void THistPlotter::restoreCountAxis()
{
    if (!plot)
        return;
    TPlotAxis axis = plot->yAxis();
    axis.setAxisMin(fullRange.bottom());
    axis.setAxisMax(fullRange.top());
    plot->setYAxis(axis);
    plot->update();
}

bool THistPlotter::acceptsRegion(TRegion* region)
{
    return plot && region && region->regionKind() == 1 && region->xParameter() == plot->xParameter();
}

void THistPlotter::updateXAxisFromParameter()
{
    TAbstractPlotter::updateXAxisFromParameter();
    minZoomSize.setWidth(fullRange.width() / 5.0);
}

void THistPlotter::updateYAxisFromParameter()
{
    if (!plot)
        return;
    fullRange.setBottom(plot->yAxis().axisMin());
    fullRange.setTop(plot->yAxis().axisMax());
    minZoomSize.setHeight(-fullRange.height());
}

void THistPlotter::popupYParameterSelector(QMouseEvent*) {}

void THistPlotter::yAxisPressEvent(QMouseEvent* event)
{
    changeCountScale(event);
    if (event)
        event->accept();
}

void THistPlotter::yLabelPressEvent(QMouseEvent*) {}

TPlotAxis THistPlotter::countAxis(const TPlotAxis& from, int value, double majorTickInterval)
{
    TPlotAxis axis = from;
    axis.setAxisMin(0.0);
    axis.setAxisMax(value);
    axis.setAnchorPoint(0.0);
    axis.setMajorTickInterval(majorTickInterval);
    axis.setNumMinorTicks(2.0);
    return axis;
}

void THistPlotter::changeCountScale(QMouseEvent* event)
{
    if (!plot)
        return;
    int value = countScaleMenu(event);
    if (value == 0)
        value = askCustomCount();
    if (value < 1)
        return;
    plot->setYAxis(countAxis(plot->yAxis(), value, double(value / 5)));
    updateYAxisFromParameter();
    mCountScale = value;
    plot->setHistoCount(value, true);
}

// Cancelling keeps the current scale.
int THistPlotter::askCustomCount()
{
    QInputDialog dialog(plot);
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setWindowTitle(tr("Custom Count"));
    dialog.setLabelText(tr("Enter the custom scale value"));
    dialog.setIntRange(1, kMaxCount);
    dialog.setIntStep(1);
    dialog.setIntValue(mCountScale);
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    request.text = dialog.labelText();
    if (TDialogRunner::ask(dialog, request) != QDialog::Accepted)
        return mCountScale;
    bool ok = false;
    const int answer = request.answer.toInt(&ok);
    if (ok)
        dialog.setIntValue(answer);
    return dialog.intValue();
}

int THistPlotter::countScaleMenu(QMouseEvent* event)
{
    mSelectedCountEntry = -1;
    QMenu menu(plot);
    for (int i = 0; i < int(std::size(kCountValues)); ++i)
    {
        QAction* action =
            menu.addAction(i == 0 ? tr("Custom Count") : QStringLiteral("%1").arg(kCountValues[i]));
        action->setData(i);
        connect(action, &QAction::triggered, this, &THistPlotter::slotSelectCount);
    }
    menu.exec(globalPosition(event));
    return mSelectedCountEntry < 0 ? -1 : kCountValues[mSelectedCountEntry];
}

void THistPlotter::slotSelectCount()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const int entry = action->data().toInt();
    if (entry >= 0 && entry < int(std::size(kCountValues)))
        mSelectedCountEntry = entry;
}

void THistPlotter::popupNewRegionMenu()
{
    if (!newRegionMenu)
        return;
    newRegionMenu->clear();
    if (!isRestricted(TConstants::kDisableRegionCreation))
        newRegionMenu->addAction(newHistRegionAction);
}

void THistPlotter::popupStatMarkerMenu()
{
    if (!statMarkerMenu)
        return;
    statMarkerMenu->clear();
    if (!isRestricted(TConstants::kDisableStatCreation))
        statMarkerMenu->addAction(newHistMarkerAction);
    if (!isRestricted(TConstants::kDisableExpressionCreation))
        statMarkerMenu->addAction(newCustomStatAction);
}

double THistPlotter::smoothing() const
{
    return plot ? clampedSigma(plot->plotProperty(kSmoothingKey, kDefaultSigma)) : kDefaultSigma;
}

void THistPlotter::setSmoothing(double sigma)
{
    if (plot)
        plot->setPlotProperty(kSmoothingKey, clampedSigma(sigma));
}

void THistPlotter::slotSmoothingChanged(double value)
{
    setSmoothing(value);
}

// The convolution runs over 512 points, the kernel centred at 128 so that the result for bin k stands at
// k + 128. Its untruncated values give the factor that keeps the event total; they are kept as doubles,
// since a narrow kernel lifts them far beyond 32 bits.
void THistPlotter::smoothBins(double sigma)
{
    if (!(sigma > 0.0))
        return;
    if (sigma != mKernelSigma || int(mKernelTransform.size()) != kTransformSize)
    {
        mKernelTransform.assign(kTransformSize, 0.0);
        const double norm = 1.0 / (sigma * std::sqrt(2.0 * M_PI));
        for (int k = 0; k <= kBins; ++k)
        {
            const double d = k - kBins / 2;
            mKernelTransform[size_t(k)] = std::exp(-d * d / (2.0 * sigma * sigma)) * norm;
        }
        fourierTransform(reinterpret_cast<double*>(mKernelTransform.data()), kTransformSizes, 2, -1);
        mKernelSigma = sigma;
    }
    mData.assign(kTransformSize, 0.0);
    double total = 0.0;
    for (int k = 0; k < kBins; ++k)
    {
        mData[size_t(k)] = double(mBins[size_t(k)]);
        total += mBins[size_t(k)];
    }
    fourierTransform(reinterpret_cast<double*>(mData.data()), kTransformSizes, 2, -1);
    for (int k = 0; k < kTransformSize; ++k)
        mData[size_t(k)] *= mKernelTransform[size_t(k)];
    fourierTransform(reinterpret_cast<double*>(mData.data()), kTransformSizes, 2, 1);
    std::array<double, kBins> truncated{};
    double sum = 0.0;
    for (int k = 0; k < kBins; ++k)
    {
        const double m = std::abs(mData[size_t(k + kBins / 2)]);
        truncated[size_t(k)] = std::floor(m);
        sum += m;
    }
    const double factor = sum > 0.0 ? total / sum : 1.0;
    for (int k = 0; k < kBins; ++k)
        mBins[size_t(k)] = qint32(std::floor(truncated[size_t(k)] * factor));
}

// Counts every run of the item (a pool's members) into the bins. A run without the X parameter ends the
// drawing; an item without a run is skipped, so that one empty well hides no other histogram.
THistPlotter::Counted THistPlotter::countItem(TGroupItem* item, double scale)
{
    mBins.fill(0);
    if (!item || !item->runItem())
        return Counted::Skipped;
    const QString xName = plot->xParameter();
    const bool time = xName.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0;
    const TGate* gate = plot->gate();
    for (TRunItemCursor cursor(item); cursor.current(); ++cursor.position)
    {
        TGroupItem* member = cursor.current();
        TRunItem* run = member->runItem();
        if (!run)
            continue;
        TPlotIterator it(member, gate, 0);
        const int index = run->parameterIndex(xName);
        if (index < 0 || index >= it.parameterCount)
            return Counted::Stop;
        const int offset = run->parameter(index).byteOffset;
        bool ok = false;
        const double timeStep = run->keyword(QStringLiteral("$TIMESTEP")).toDouble(&ok);
        const float step = time && ok && timeStep > 0.0 ? float(timeStep) : 1.0f;
        // A large run is counted by a few threads, each into its own tally.
        const int slices = TParallelSlices::count(it.count, kSerialBelow);
        std::vector<TBinTally> tallies(size_t(slices), TBinTally(step, scale));
        TParallelSlices::run(0, it.count, slices, [&it, &tallies, offset](int slice, long long first, long long end)
        {
            TBinTally& tally = tallies[size_t(slice)];
            if (it.data)
                tally.countEvents(it, offset, int(first), int(end));
        });
        for (const TBinTally& tally : tallies)
        {
            for (int k = 0; k < kBins; ++k)
                mBins[size_t(k)] += tally.parts[0][k] + tally.parts[1][k] + tally.parts[2][k] + tally.parts[3][k];
        }
    }
    return Counted::Drawn;
}

// The polygon runs along the baseline from the left edge, through one point per bin at the bin's left
// edge and down to the baseline again. Counts far above the scale are held far enough over the plot area
// that the clipped edges keep their place, and near enough that the painter never meets huge coordinates.
void THistPlotter::drawBins(QPainter* painter, const Look& look, double left, double scale)
{
    const QTransform& mapping = plot->mapping();
    const QRectF area = plot->plotRect();
    const double ceiling = area.top() - 100000.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setClipRect(area, Qt::IntersectClip);
    QPen pen = painter->pen();
    pen.setColor(look.lineColor);
    pen.setStyle(Qt::PenStyle(look.lineStyle >= 0 && look.lineStyle <= 4 ? look.lineStyle : 0));
    painter->setPen(pen);
    painter->setBrush(look.fill ? QBrush(look.fillColor, Qt::SolidPattern) : QBrush(Qt::NoBrush));
    const QPointF base = mapping.map(QPointF(left, 0.0));
    mPolygon[0] = base;
    for (int i = 0; i < kBins; ++i)
    {
        QPointF p = mapping.map(QPointF(left + i / scale, double(mBins[size_t(i)])));
        p.setY(std::max(p.y(), ceiling));
        mPolygon[i + 1] = p;
    }
    mPolygon[kBins + 1] = QPointF(mPolygon[kBins].x(), base.y());
    painter->drawPolygon(mPolygon, Qt::OddEvenFill);
    painter->restore();
}

// The heads are drawn from the last in visual order to the first, which thus lies on top.
void THistPlotter::drawData(QPainter* painter, void*)
{
    if (!plot || !painter)
        return;
    TGroupItem* item = plot->baseGroupItem();
    TGroup* group = item ? item->parentGroup() : nullptr;
    if (!item || !group || !item->runItem())
        return;
    const double sigma = smoothing();

    QList<Look> looks;
    TOverlayModel* model = plot->attachedModel();
    if (item->analysedGroup() && item->analysisMethod() && model)
    {
        for (const TOverlayItemHead* head : model->headsInVisualOrder())
            looks.append(Look(head));
    }
    if (looks.isEmpty())
        looks.append(Look());

    const double left = fullRange.left();
    const double width = fullRange.right() - left;
    if (!(width > 0.0))
        return;
    const double scale = 255.0 / width;
    for (auto look = looks.crbegin(); look != looks.crend(); ++look)
    {
        if (!look->show)
            continue;
        TGroupItem* counted =
            look->well.isValid() ? group->itemAt(look->well.row(), look->well.column()) : item;
        const Counted result = countItem(counted, scale);
        if (result == Counted::Stop)
            return;
        if (result == Counted::Skipped)
            continue;
        if (sigma > 0.01)
            smoothBins(sigma);
        drawBins(painter, *look, left, scale);
    }
}
