#include "plots/TDotPlotter.h"

#include "kit/TConstants.h"
#include "kit/TEditSlider.h"
#include "kit/TParallelSlices.h"
#include "model/TGroupItem.h"
#include "model/TPlotIterator.h"
#include "model/TRunItem.h"
#include "model/TRunItemCursor.h"
#include "plots/TPlotBase.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"

#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const QString kDotPercentKey = QString::fromLatin1(TConstants::kDotPlotDotPercent);
constexpr QRgb kOpaque = 0xFF000000u;
// Below this many events a run's dots are drawn by the calling thread alone.
constexpr long long kSerialDots = 200000;

// A document may carry any number here; the drawing takes a sane share.
double clampedPercent(const QVariant& value)
{
    bool ok = false;
    const double percent = value.toDouble(&ok);
    if (!ok || std::isnan(percent))
        return 100.0;
    return std::clamp(percent, 1.0, 100.0);
}

// The colouring gates' bits, in the manager's order, each with its colour; the list ends with the mask 0,
// which every event matches, and the colour of the events in none of those gates.
struct TDotColours
{
    QVector<quint32> masks;
    QVector<QRgb> colours;
    const quint32* table = nullptr;

    TDotColours(const TGateManager* manager, const TGate* plotGate)
    {
        QRgb fallback = kOpaque;
        if (manager)
        {
            for (int i = 0; i < manager->gateCount(); ++i)
            {
                const TGate* gate = manager->gate(i);
                if (!gate || gate->name().isEmpty() || !gate->isColorGate() || gate == plotGate)
                    continue;
                masks.append(gate->bit());
                colours.append(gate->color().rgb() | kOpaque);
            }
            table = manager->lookupTable();
            if (plotGate)
                fallback = plotGate->color().rgb() | kOpaque;
        }
        masks.append(0u);
        colours.append(fallback);
    }

};

// The colouring gates' lists as plain pointers, which the drawing loop keeps in a local copy.
struct TDotPalette
{
    const quint32* masks;
    const QRgb* colours;
    const quint32* table;

    explicit TDotPalette(const TDotColours& lists)
        : masks(lists.masks.constData()), colours(lists.colours.constData()), table(lists.table)
    {
    }

    QRgb colourOf(quint32 regionBits) const
    {
        const quint32 gateBits = table ? table[regionBits & TGateManager::kTableMask] : 0u;
        int i = 0;
        while (masks[i] != 0u && (masks[i] & gateBits) == 0u)
            ++i;
        return colours[i];
    }
};

bool isTimeParameter(const QString& name)
{
    return name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0;
}

// How one axis reads its value from an event record.
struct TDotAxis
{
    int offset = 0;
    bool time = false;
    float step = 1.0f;
    float limit = 0.0f;

    // False when the run has no such parameter among the iterator's.
    bool find(TRunItem* run, const QString& name, int parameterCount)
    {
        const int index = run ? run->parameterIndex(name) : -1;
        if (index < 0 || index >= parameterCount)
            return false;
        const TParamInfo info = run->parameter(index);
        offset = info.byteOffset;
        time = isTimeParameter(name);
        limit = float(info.range);
        // Regions read the time the same way: seconds when the run knows its step, else as recorded.
        bool ok = false;
        const double timeStep = run->keyword(QStringLiteral("$TIMESTEP")).toDouble(&ok);
        step = ok && timeStep > 0.0 ? float(timeStep) : 1.0f;
        return true;
    }

    float value(const char* record) const
    {
        float v;
        std::memcpy(&v, record + offset, sizeof v);
        if (v < 0.0f)
            v = 0.0f;
        if (time)
            v = std::min(v * step, limit);
        return v;
    }
};

// Where the dots go: straight into a 32-bit image's scan lines, or through the painter one point each.
struct TDotTarget
{
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    int width = 0;
    int height = 0;
    QPainter* painter = nullptr;
    // The drawing starts with a black pen.
    QRgb penColour = kOpaque;

    TDotTarget(QImage* image, QPainter* fallback)
    {
        if (image && !image->isNull() && image->depth() == 32)
        {
            bits = image->bits();
            bytesPerLine = image->bytesPerLine();
            width = image->width();
            height = image->height();
        }
        else
            painter = fallback;
    }

    void put(int x, int y, QRgb colour)
    {
        if (bits)
        {
            if (x < width && y < height)
                reinterpret_cast<QRgb*>(bits + y * bytesPerLine)[x] = colour;
            return;
        }
        if (colour != penColour)
        {
            painter->setPen(QPen(QColor::fromRgb(colour), 0));
            penColour = colour;
        }
        painter->drawPoint(x, y);
    }
};
} // namespace

TDotPlotter::TDotPlotter(QObject* parent)
    : TAbstractPlotter(parent)
{
}

TDotPlotter::~TDotPlotter() = default;

QString TDotPlotter::plotTypeName() const
{
    return QString::fromLatin1(TConstants::kDotPlot);
}

QGroupBox* TDotPlotter::createSettingsPanel(QWidget* parent)
{
    QGroupBox* box = newSettingsPanel(parent);
    if (box)
        connect(addSettingsSlider(box, new TEditSlider(tr("Dots(%)"), 1, 100, box), dotPercent()),
                &TEditSlider::signalValueChanged, this, &TDotPlotter::slotDotsChanged);
    return box;
}

void TDotPlotter::install(TPlotBase* plotWidget)
{
    if (!installSquare(plotWidget))
        return;
    addZoomButton();
}

bool TDotPlotter::acceptsRegion(TRegion* region)
{
    return isRegionOfThePair(region);
}

double TDotPlotter::dotPercent() const
{
    return plot ? clampedPercent(plot->plotProperty(kDotPercentKey, 100.0)) : 100.0;
}

void TDotPlotter::setDotPercent(double percent)
{
    if (plot)
        plot->setPlotProperty(kDotPercentKey, clampedPercent(percent));
}

void TDotPlotter::slotDotsChanged(double value)
{
    setDotPercent(value);
}

void TDotPlotter::drawData(QPainter* painter, void*)
{
    drawDots(plot, painter, dotPercent(), true);
}

// The loop reads each run's event records through the iterator's inline members and writes opaque pixels
// into a 32-bit image, so that a million events cost a few milliseconds.
void TDotPlotter::drawDots(TPlotBase* plot, QPainter* painter, double percent, bool throughOneImage)
{
    if (!plot || !painter)
        return;
    const QTransform mapping = plot->mapping();
    const double lastColumn = plot->width() - 1;
    const double lastRow = plot->height() - 1;
    TGroupItem* item = plot->baseGroupItem();
    if (!item || !item->runItem())
        return;
    const QString xName = plot->xParameter();
    const QString yName = plot->yParameter();
    const TGate* plotGate = plot->gate();
    const TDotColours colours(item->gateManager(), plotGate);
    const QRectF area = plot->plotRect();

    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::black);

    QList<TGroupItem*> items;
    for (TRunItemCursor cursor(item); cursor.current(); ++cursor.position)
        items.append(cursor.current());

    qint64 offered = 0;
    for (TGroupItem* member : items)
        offered += TPlotIterator(member, plotGate, 0).count;

    QImage* backing = plot->backingImage();
    QImage scratch;
    if (throughOneImage && offered >= 1 && !backing)
    {
        scratch = QImage(plot->width(), plot->height(), QImage::Format_ARGB32);
        scratch.fill(0x00FFFFFFu);
    }
    TDotTarget target(backing ? backing : (scratch.isNull() ? nullptr : &scratch), painter);

    const double m11 = mapping.m11(), m12 = mapping.m12(), m21 = mapping.m21(), m22 = mapping.m22();
    const double dx = mapping.dx(), dy = mapping.dy();
    const double left = area.left(), right = area.right(), top = area.top(), bottom = area.bottom();
    for (TGroupItem* member : items)
    {
        TRunItem* run = member->runItem();
        const int limit = run ? int(double(quint32(std::max(0, run->eventCount()))) * percent / 100.0) : 0;
        TPlotIterator it(member, plotGate, limit);
        TDotAxis x, y;
        if (!x.find(run, xName, it.parameterCount) || !y.find(run, yName, it.parameterCount))
            break;
        // Locals, not the axes' members, for the same reason as the events'.
        const TDotAxis xAxis = x, yAxis = y;
        const TDotPalette palette(colours);
        const TPlotEventRun events(it);
        auto plotEvents = [=](auto store, int first, int end) {
            // The colours found so far, by a hash of the region bits: a run's events fall into few region
            // combinations, and the walk over the colouring gates would branch at random for each event.
            constexpr quint32 kSeen = 256;
            quint32 seenBits[kSeen];
            QRgb seenColour[kSeen];
            std::fill(seenBits, seenBits + kSeen, ~0u);
            const char* record = events.records + qsizetype(first) * events.stride;
            for (int i = first; i < end; ++i, record += events.stride)
            {
                __builtin_prefetch(record + TPlotIterator::kPrefetchRecords * events.stride);
                quint32 regionBits;
                if (!events.passes(i, regionBits))
                    continue;
                const float vx = xAxis.value(record);
                const float vy = yAxis.value(record);
                double px = m11 * vx + m21 * vy + dx;
                double py = m12 * vx + m22 * vy + dy;
                px = px < 0.0 ? 0.0 : (px > lastColumn ? lastColumn : px);
                py = py < 0.0 ? 0.0 : (py > lastRow ? lastRow : py);
                // Also false for a value that is not a number.
                if (!(px >= left && px <= right && py >= top && py <= bottom))
                    continue;
                const quint32 slot = (regionBits ^ (regionBits >> 8) ^ (regionBits >> 16)) & (kSeen - 1);
                if (seenBits[slot] != regionBits)
                {
                    seenBits[slot] = regionBits;
                    seenColour[slot] = palette.colourOf(regionBits);
                }
                store(int(px), int(py), seenColour[slot]);
            }
        };
        // One loop for the image and one for the painter, whose calls would have the loop's values spilled
        // around them.
        if (uchar* const pixels = target.bits)
        {
            const int width = target.width, height = target.height;
            auto into = [width, height](uchar* image, qsizetype bytesPerLine) {
                return [=](int px, int py, QRgb colour) {
                    if (px < width && py < height)
                        reinterpret_cast<QRgb*>(image + py * bytesPerLine)[px] = colour;
                };
            };
            int slices = TParallelSlices::count(events.count, kSerialDots);
            // Each later slice's layer costs its pixels too: a large picture (a printer's) takes fewer.
            while (slices > 1 && qint64(slices - 1) * width * height > 2 * qint64(events.count))
                --slices;
            if (slices <= 1)
            {
                plotEvents(into(pixels, target.bytesPerLine), 0, events.count);
                continue;
            }
            // A later event's dot covers an earlier one's: the first slice draws into the image, each later
            // one into a layer of its own (0 where it drew nothing, every dot being opaque), and the layers
            // go onto the image in the events' order.
            std::vector<std::vector<QRgb>> layers(size_t(slices - 1));
            TParallelSlices::run(0, events.count, slices, [&](int slice, long long first, long long end) {
                if (slice == 0)
                {
                    plotEvents(into(pixels, target.bytesPerLine), int(first), int(end));
                    return;
                }
                std::vector<QRgb>& layer = layers[size_t(slice - 1)];
                layer.assign(size_t(width) * size_t(height), 0u);
                plotEvents(into(reinterpret_cast<uchar*>(layer.data()), qsizetype(width) * sizeof(QRgb)),
                           int(first), int(end));
            });
            for (const std::vector<QRgb>& layer : layers)
            {
                if (layer.empty())
                    continue;
                for (int py = 0; py < height; ++py)
                {
                    auto* line = reinterpret_cast<QRgb*>(pixels + py * target.bytesPerLine);
                    const QRgb* drawn = layer.data() + size_t(py) * size_t(width);
                    for (int px = 0; px < width; ++px)
                    {
                        if (drawn[px] != 0u)
                            line[px] = drawn[px];
                    }
                }
            }
        }
        else
            plotEvents([&target](int px, int py, QRgb colour) { target.put(px, py, colour); }, 0, events.count);
    }

    if (!scratch.isNull())
        painter->drawImage(0, 0, scratch);
    painter->restore();
}
