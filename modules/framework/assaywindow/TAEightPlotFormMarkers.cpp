// The eight-plot window's markers and results boxes: cursors made, loaded and registered with the engine,
// their changes sent back, histogram ranges chained, and each plot's floating box of statistics.
#include "TAEightPlotForm.h"
#include "TAEightPlotFormShared.h"
#include "TEightPlotMarkers.h"
#include "TResultsBox.h"

#include "app/TZarvoCore.h"
#include "app/TAZarvoMsg.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelGraphs32.h"
#include "plot/KrelSysteme32.h"
#include "plot/ZRVEllipseCursor.h"
#include "plot/ZRVOctagonalCursor.h"

#include "TOverlayPanel.h"

#include "run/TModuleRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

#include <cmath>
#include <set>

using namespace EightPlot;
using EightPlotForm::Core;

namespace
{
// The engine keeps positions on a log axis as powers of ten and on a linear axis as plain values.
// ToEngine and FromEngine convert between that and the data units of the cursors: 1000 on a log
// axis goes out as 3 and comes back as 1000.
double ToEngine(bool log, double value) { return log ? EightPlot::SafeLog10(value) : value; }
double FromEngine(bool log, double value) { return log ? std::pow(10.0, value) : value; }
// An axis's upper end in the engine's units.
double UpperEnd(const TKrelAxes32& axis)
{
    // A log axis ending at 10000 gives 4, a linear one gives 10000, so a fraction of the result is
    // a position along the axis as it is drawn.
    const double u = double(axis.GetMaxValue());
    return axis.Logarithmic() ? EightPlot::SafeLog10(u) : u;
}
// The mask bit of a plot counted from 1: plot 3 gives 1 << 2 = 4.
uint16_t OwnBit(int plot) { return uint16_t(1u << (plot - 1)); }
// The bar swaps reversed bounds: the new range is set without passing through one.
void SetLineRange(TKrelLineCursorEx& c, double lo, double hi)
{
    // The lower bound first moves down if needed, never up, so it cannot pass the upper one. Going
    // from 10..20 to 50..80, the bar is 10..20, then 10..80, then 50..80; going back it is 10..80,
    // 10..20 and 10..20.
    c.SetPosMin(std::min<long double>(lo, c.PosMin()));
    c.SetPosMax(hi);
    c.SetPosMin(lo);
}
} // namespace

// The runner's "marker PLOT NAME VALUES": a marker's geometry in data units, its change raised as the end
// of a drag raises it.
const bool kMarkerCommand = RegisterRunnerCommand(QStringLiteral("marker"), 4, 18, [](const QStringList& w, const QString&) {
    // An empty answer means success here, any text is the reason for refusal. The plot and name
    // take two words, so a histogram range makes 4 words and an octagon's eight points make 18,
    // the two limits given above.
    TAEightPlotForm* form = TAEightPlotForm::Instance();
    if (!form)
        return QStringLiteral("no eight-plot window");
    std::vector<double> values;
    for (int i = 2; i < w.size(); ++i)
    {
        bool ok = false;
        // One unreadable number rejects the whole command before the marker is touched.
        values.push_back(w[i].toDouble(&ok));
        if (!ok)
            return QStringLiteral("not a number: ") + w[i];
    }
    return form->SetMarkerGeometry(w[0].toInt(), w[1], values) ? QString() : QStringLiteral("no such marker: ") + w[1];
});

// The runner's "cell TABLE ROW COLUMN [TEXT]" on a grid of the window's panels: without a text the cell
// is clicked; with one it is typed into the cell (an overlay row's sample column takes a sample number).
const bool kCellCommand = RegisterRunnerCommand(QStringLiteral("cell"), 3, 1000, [](const QStringList& w, const QString&) {
    TAEightPlotForm* form = TAEightPlotForm::Instance();
    auto* table = form ? form->findChild<QTableWidget*>(w[0]) : nullptr;
    if (!table)
        return QStringLiteral("no grid ") + w[0];
    const int row = w[1].toInt(), column = w[2].toInt();
    if (row < 0 || row >= table->rowCount() || column < 0 || column >= table->columnCount())
        return QStringLiteral("no cell %1, %2").arg(row).arg(column);
    // Three words are a click and more are a text, so an empty text cannot be typed through this
    // command.
    if (w.size() == 3)
    {
        QTableWidgetItem* item = table->item(row, column);
        if (!item)
            return QStringLiteral("no cell %1, %2").arg(row).arg(column);
        // Scrolling comes before the rectangle is taken, since visualItemRect gives the position
        // in the viewport as it stands now.
        table->scrollToItem(item);
        const QPointF middle = QRectF(table->visualItemRect(item)).center();
        const QPointF global = table->viewport()->mapToGlobal(middle);
        QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The events go to the viewport, which is the widget that receives mouse input in an item
        // view. sendEvent delivers them at once, so the click has been handled when the command
        // returns.
        QApplication::sendEvent(table->viewport(), &press);
        QApplication::sendEvent(table->viewport(), &release);
        return QString();
    }
    // The words after the column are joined again with single spaces, so a text of several words
    // arrives whole.
    const QString text = QStringList(w.mid(3)).join(QLatin1Char(' '));
    if (auto* overlay = qobject_cast<TOverlayPanel*>(table->parentWidget()); overlay && column == 1)
    {
        for (int entry = 0; entry < overlay->cbOverlaySampleList->count(); ++entry)
            if (overlay->cbOverlaySampleList->itemData(entry).toInt() == text.toInt() - 1)
            {
                overlay->ChooseSample(row, entry);
                return QString();
            }
        return QStringLiteral("no sample ") + text;
    }
    QTableWidgetItem* item = table->item(row, column);
    // Typing follows the grid's own rules: a read-only cell is refused just as it would be by
    // hand.
    if (!item || !(item->flags() & Qt::ItemIsEditable))
        return QStringLiteral("cell %1, %2 takes no text").arg(row).arg(column);
    item->setText(text);
    return QString();
});

// These members are defined here, where the cursor headers are included, because deleting through
// the slot's owning pointers needs the complete cursor types.
TPlotCursors::TPlotCursors() = default;
TPlotCursors::~TPlotCursors() = default;
TPlotCursors::TPlotCursors(TPlotCursors&&) noexcept = default;
TPlotCursors& TPlotCursors::operator=(TPlotCursors&&) noexcept = default;

// ---------------------------------------------------------------------------------------------------------
// Slots

void TAEightPlotForm::ClearPlotMarkers(int n)
{
    // Drops the window's cursors and names without changing the engine's markers. The name list
    // keeps its length and is blanked, and the slot list is made equally long again, so both can
    // still share an index.
    if (n < 1 || n > kPlotCount)
        return;
    TPlotStructure& p = Plots[n];
    p.MarkerSlots.clear();
    p.MarkerSlots.resize(p.Markers.size());
    std::fill(p.Markers.begin(), p.Markers.end(), QString());
    p.MarkerCount = 0;
}

// Makes slot s exist in both lists and raises MarkerCount to cover it. The caller has checked n.
// The name list stays longer than MarkerCount: opening slot 0 in an empty plot sets the count to 1
// and the length to 11. Growing may move the slots, so references into them must not be held
// across this call.
void TAEightPlotForm::PrepareMarkerSlot(int n, int s)
{
    TPlotStructure& p = Plots[n];
    if (s >= p.MarkerCount)
        p.MarkerCount = s + 1;
    if (int(p.Markers.size()) <= p.MarkerCount)
        p.Markers.resize(size_t(p.MarkerCount + 10));
    if (p.MarkerSlots.size() < p.Markers.size())
        p.MarkerSlots.resize(p.Markers.size());
}

// Finds the first slot with exactly this name, case included. An empty name is refused because
// free slots hold empty strings and would match.
int TAEightPlotForm::MarkerSlotOf(int n, const QString& name) const
{
    if (n < 1 || n > kPlotCount || name.isEmpty())
        return -1;
    const TPlotStructure& p = Plots[n];
    for (int i = 0; i < int(p.Markers.size()); ++i)
        if (p.Markers[size_t(i)] == name)
            return i;
    return -1;
}

// The pointer is borrowed; the slot keeps ownership, and clearing or refilling the slot ends its
// life. Null means a bad index, an empty slot or, for the second cursor, a marker that has no
// second corner.
TKrelCustomCursor* TAEightPlotForm::MarkerCursor(int n, int s, bool second) const
{
    if (n < 1 || n > kPlotCount || s < 0 || s >= int(Plots[n].MarkerSlots.size()))
        return nullptr;
    const TPlotCursors& slot = Plots[n].MarkerSlots[size_t(s)];
    return second ? slot.Corner2.get() : slot.Cursor.get();
}

// Rebuilds the plot's cursors from the engine in index order. The Add methods are told the marker
// is not new, so they read it from the engine instead of registering it.
void TAEightPlotForm::LoadPlotMarkers(int n)
{
    ClearPlotMarkers(n);
    if (!EngineHandle || n < 1 || n > kPlotCount)
        return;
    TPlotStructure& p = Plots[n];
    ZarvoCoreTable::Functions& core = Core();
    const int count = core.ZarvoAssayEngine_GetNumMarkersInPlot(EngineHandle, n - 1);
    for (int i = 0; i < count; ++i)
    {
        char name[256] = {};
        if (core.ZarvoAssayEngine_GetMarkerName(EngineHandle, n - 1, i, name, 255) != 0)
        {
            // An index without a marker stays an empty slot: slots and engine indices stay equal.
            PrepareMarkerSlot(n, i);
            continue;
        }
        // The Add methods take MarkerCount as the slot to fill. For i = 2 it is set to 2,
        // OpenMarkerSlot opens slot 2 and raises the count to 3, and the marker is then read at
        // index 3 - 1 = 2. This line keeps that true even if an Add method gave up earlier.
        p.MarkerCount = i;
        if (p.IsHistogram)
            AddHistogramMarker(n, false);
        else
            switch (core.ZarvoAssayEngine_GetDotplotMarkerType(EngineHandle, n - 1, i))
            {
            case mkRectangle: AddRectMarker(n, false); break;
            case mkQuadrant: AddQuadStatMarker(n, false); break;
            case mkEllipse: AddEllipseMarker(n, false); break;
            case mkOctagon: AddOctagonalMarker(n, false); break;
            // A kind this window cannot draw still takes its slot, so the markers after it keep
            // their engine index.
            default: PrepareMarkerSlot(n, i); break;
            }
    }
}

// Looks through the markers of all plots and the engine's global regions, ignoring case, so "m1"
// counts as taken when "M1" exists on another plot. Without an engine nothing is taken.
bool TAEightPlotForm::MarkerNameTaken(const QString& name) const
{
    if (!EngineHandle)
        return false;
    ZarvoCoreTable::Functions& core = Core();
    for (int plot = 0; plot < kPlotCount; ++plot)
    {
        const int count = core.ZarvoAssayEngine_GetNumMarkersInPlot(EngineHandle, plot);
        for (int i = 0; i < count; ++i)
        {
            char text[256] = {};
            if (core.ZarvoAssayEngine_GetMarkerName(EngineHandle, plot, i, text, 255) == 0 &&
                QString::fromLatin1(text).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    const int regions = core.ZarvoAssayEngine_GetGlobalRegionCount(EngineHandle);
    for (int r = 0; r < regions; ++r)
    {
        char text[256] = {};
        if (core.ZarvoAssayEngine_GetGlobalRegionName(EngineHandle, r, text, 255) == 0 &&
            QString::fromLatin1(text).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void TAEightPlotForm::ShowMarkerMessage(const QString& text)
{
    TAZarvoMsg message(this);
    message.ShowMsg(text);
}

// Registers the marker through the callback and gives back in name the one that was accepted,
// which may differ from the one passed in. Callers must use that name afterwards. It runs before
// the cursor is placed in its slot, so on failure the caller's own pointer still owns the cursor
// and frees it.
bool TAEightPlotForm::RegisterNewMarker(int n, int s, QString& name,
                                        const std::function<int32_t(const QByteArray&)>& add)
{
    // Retried with the next letter only while the name is taken, "a" to "z"; any other refusal ends it.
    const QString base = name;
    for (int retry = 1;; ++retry)
    {
        if (add(name.toLatin1()) == 0)
            return true;
        if (!MarkerNameTaken(name))
            break;
        // Each try is formed from the base name, so letters do not pile up on one another. An
        // empty result means there are no more names to try.
        name = RetryMarkerName(base, retry);
        if (name.isEmpty())
            break;
    }
    // Undoes PrepareMarkerSlot: the slot is emptied and the count drops past empty slots at the
    // end. If slot 3 failed and slot 2 was already empty, the count goes from 4 to 2.
    TPlotStructure& p = Plots[n];
    p.MarkerSlots[size_t(s)] = TPlotCursors{};
    p.Markers[size_t(s)].clear();
    while (p.MarkerCount > 0 && p.Markers[size_t(p.MarkerCount - 1)].isEmpty() &&
           !p.MarkerSlots[size_t(p.MarkerCount - 1)].Cursor)
        --p.MarkerCount;
    ShowMarkerMessage(QStringLiteral("The marker could not be added to plot %1.").arg(n));
    return false;
}

void TAEightPlotForm::FinishNewMarker(int n, int s, bool histogram)
{
    // Chaining starts from the first marker and must come before the drawing and the statistics,
    // since it can change ranges the engine counts by.
    if (histogram && !Core().ZarvoAssayEngine_CanHistoMarkersOverlap(EngineHandle, n - 1))
        AlignHistogramMarkers(n, 1);
    DrawEvents(1, n);
    // A marker in the last slot can have its rows placed just before "All Events". One that filled
    // a gap needs the full rebuild, or its row would stand out of slot order.
    UpdateResultsBox(n, s == Plots[n].MarkerCount - 1 ? s : -1);
}

// Looks for a palette index whose colour the plot's other markers do not use, starting at the
// given one. The result is an index, not a colour, and may run past the end: callers reduce it
// modulo 40.
int TAEightPlotForm::ChooseMarkerColor(int n, int start)
{
    if (n < 1 || n > kPlotCount || !EngineHandle)
        return start;
    ZarvoCoreTable::Functions& core = Core();
    const TPlotStructure& p = Plots[n];
    std::set<Vcl::TColor> used;
    // The last slot is left out: for an appended marker it is the one just opened, which has no
    // colour yet.
    for (int i = 0; i <= p.MarkerCount - 2; ++i)
    {
        char name[256] = {};
        if (core.ZarvoAssayEngine_GetMarkerName(EngineHandle, n - 1, i, name, 255) != 0)
            continue;
        // A quadrant marker takes up four colours, one per quadrant, so all four are barred.
        if (!p.IsHistogram && core.ZarvoAssayEngine_GetDotplotMarkerType(EngineHandle, n - 1, i) == mkQuadrant)
        {
            int32_t c[4] = {};
            core.ZarvoAssayEngine_GetQuadstatMarkerColor(EngineHandle, n - 1, name, &c[0], &c[1], &c[2], &c[3]);
            used.insert(c, c + 4);
        }
        else
        {
            int32_t c = 0;
            core.ZarvoAssayEngine_GetMarkerColor(EngineHandle, n - 1, name, &c);
            used.insert(c);
        }
    }
    int i = start;
    // At most ten markers: a free colour is always found within the palette's length.
    for (int tries = 0; tries < 40 && used.count(MarkerPalette()[size_t(i % 40)]); ++tries)
        ++i;
    return i;
}

// ---------------------------------------------------------------------------------------------------------
// Adding

namespace
{
// Makes a cursor bound to the plot's graph; the caller takes ownership at once. The kind of cursor
// is the template argument, and position and size are left to the caller.
template <typename Cursor> Cursor* MakeCursor(TPlotStructure& p, int s, Vcl::TColor colour, TAEightPlotForm* form)
{
    auto* c = new Cursor;
    c->SetGraph(p.Graph.get());
    c->SetActive(true);
    // The tag carries the slot counted from 1. Together with the graph's tag it is how Locate
    // finds the marker again, so both corners of a rectangle get the same one.
    c->Tag = s + 1;
    c->Color = colour;
    c->SetVisible(true);
    // The callback keeps a bare pointer to the window, so the cursor must not outlive it. A change
    // raised while the slot still has no name is ignored, because Locate refuses unnamed slots.
    c->OnChange = [form](TKrelComponent* sender) { form->OnMarkerCursorChange(static_cast<TKrelCustomCursor*>(sender)); };
    return c;
}
} // namespace

// The slot a marker of the plot goes into, made ready; -1 when the plot takes no such marker (a histogram's
// markers on histograms only, the others on dot plots) or has no free slot.
int TAEightPlotForm::OpenMarkerSlot(int n, bool isNew, bool histogram)
{
    if (n < 1 || n > kPlotCount || !EngineHandle || Plots[n].IsHistogram != histogram)
        return -1;
    TPlotStructure& p = Plots[n];
    // Names are counted rather than MarkerCount, because empty slots between markers still leave
    // room.
    if (histogram)
    {
        int occupied = 0;
        for (const QString& m : p.Markers)
            occupied += m.isEmpty() ? 0 : 1;
        if (occupied >= kMaxMarkers)
        {
            ShowMarkerMessage(QStringLiteral(
                "This plot already has 10 markers. Adding more markers to this plot is not supported."));
            return -1;
        }
    }
    // A new marker goes where the engine says, which may be a gap between others. A loaded one
    // goes to MarkerCount, which LoadPlotMarkers has set to its engine index.
    const int s = isNew ? Core().ZarvoAssayEngine_GetNextFreeMarkerSlot(EngineHandle, n - 1) : p.MarkerCount;
    if (s < 0)
        return -1;
    // From here the slot counts as opened, and a caller that then fails has to go through
    // RegisterNewMarker's clean-up.
    PrepareMarkerSlot(n, s);
    return s;
}

// The marker's cursors stand in their slot: the slot takes its kind and name, the plot is redrawn and a new
// marker is finished.
bool TAEightPlotForm::InstallMarker(int n, int s, int kind, const QString& name, bool isNew)
{
    TPlotStructure& p = Plots[n];
    // The caller has already moved the cursor into the slot. Setting the name is what makes Locate
    // accept it, so from here its changes reach the engine.
    p.MarkerSlots[size_t(s)].Kind = kind;
    p.Markers[size_t(s)] = name;
    p.BasePlot->RedrawAll();
    // This comes last because chaining and the results rows read the slot's cursor and name.
    // Loaded markers skip it, as the engine already holds them.
    if (isNew)
        FinishNewMarker(n, s, kind == mkHistogram);
    return true;
}

bool TAEightPlotForm::AddHistogramMarker(int n, bool isNew)
{
    // The engine slot, the names and the cursor tag all hang on this one number; the other Add
    // methods have the same course as this one.
    const int s = OpenMarkerSlot(n, isNew, true);
    if (s < 0)
        return false;
    TPlotStructure& p = Plots[n];
    ZarvoCoreTable::Functions& core = Core();
    const bool logX = p.AxeX->Logarithmic();
    const double yUpper = double(p.AxeY->GetMaxValue());
    QString name;
    Vcl::TColor colour = 0;
    // The range is held in the engine's units throughout and converted for the cursor alone, so
    // what is registered has not passed through a logarithm and back.
    float lo = 0, hi = 0;
    int32_t height = 30;
    if (isNew)
    {
        name = NewPlotMarkerName(n, s);
        colour = MarkerPalette()[size_t(ChooseMarkerColor(n, s) % 40)];
        const double u = UpperEnd(*p.AxeX);
        // A new range covers 20 to 70 percent of the axis as drawn. On a log axis up to 10000 the
        // end is 4, so it runs from 0.8 to 2.8, about 6.3 to 631 in data units.
        lo = float(0.2 * u);
        hi = float(0.7 * u);
        // The height is a percentage of the Y axis and rises with the slot so that new bars do not
        // lie on one another: slot 0 gets 30, slot 3 gets 48.
        height = 30 + 6 * s;
    }
    else
    {
        char text[256] = {};
        core.ZarvoAssayEngine_GetMarkerName(EngineHandle, n - 1, p.MarkerCount - 1, text, 255);
        name = QString::fromLatin1(text);
        const QByteArray latin = name.toLatin1();
        core.ZarvoAssayEngine_GetMarkerColor(EngineHandle, n - 1, latin.constData(), &colour);
        core.ZarvoAssayEngine_GetHistogramMarkerPos(EngineHandle, n - 1, latin.constData(), &lo, &hi);
        core.ZarvoAssayEngine_GetHistogramMarkerYPos(EngineHandle, n - 1, latin.constData(), &height);
    }
    // The pointer owns the cursor until it is moved into the slot, so the early return below frees
    // it.
    std::unique_ptr<TKrelCustomCursor> owner(MakeCursor<TKrelLineCursorEx>(p, s, colour, this));
    auto* c = static_cast<TKrelLineCursorEx*>(owner.get());
    SetLineRange(*c, FromEngine(logX, lo), FromEngine(logX, hi));
    // With a Y axis up to 200 and a height of 30, the bar is drawn at 60. SendHistogramMarkerPos
    // does the reverse.
    c->SetPosY(yUpper * height / 100.0);
    c->CanChangeYPos = true;
    c->ShowId = true;
    c->OnDrawCaption = [](long double min, long double max, QString& text) {
        text = QString::asprintf("Min=%4.2f, Max=%4.2f", double(min), double(max));
    };
    // The lambda is called again for each name tried, with the same geometry and colour. It holds
    // local variables by reference, which is sound because it is used within this call alone.
    if (isNew && !RegisterNewMarker(n, s, name, [&](const QByteArray& key) {
            return core.ZarvoAssayEngine_AddHistogramMarkerToPlot(EngineHandle, n - 1, key.constData(), lo, hi, height,
                                                                 colour);
        }))
        return false;
    p.MarkerSlots[size_t(s)].Cursor = std::move(owner);
    return InstallMarker(n, s, mkHistogram, name, isNew);
}

// A rectangle is two cross cursors at opposite corners that share one slot, tag and colour. Either
// can be dragged, and both are read when the position is sent.
bool TAEightPlotForm::AddRectMarker(int n, bool isNew)
{
    const int s = OpenMarkerSlot(n, isNew, false);
    if (s < 0)
        return false;
    TPlotStructure& p = Plots[n];
    ZarvoCoreTable::Functions& core = Core();
    const bool logX = p.AxeX->Logarithmic(), logY = p.AxeY->Logarithmic();
    QString name;
    Vcl::TColor colour = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (isNew)
    {
        name = NewPlotMarkerName(n, s);
        colour = MarkerPalette()[size_t(ChooseMarkerColor(n, s) % 40)];
        const double ux = UpperEnd(*p.AxeX), uy = UpperEnd(*p.AxeY);
        // The new rectangle spans the middle half of each axis, measured in the engine's units: on
        // a log axis up to 10000 that is 1 to 3, or 10 to 1000 in data units.
        x1 = float(0.25 * ux);
        y1 = float(0.25 * uy);
        x2 = float(0.75 * ux);
        y2 = float(0.75 * uy);
    }
    else
    {
        char text[256] = {};
        core.ZarvoAssayEngine_GetMarkerName(EngineHandle, n - 1, p.MarkerCount - 1, text, 255);
        name = QString::fromLatin1(text);
        const QByteArray latin = name.toLatin1();
        core.ZarvoAssayEngine_GetMarkerColor(EngineHandle, n - 1, latin.constData(), &colour);
        core.ZarvoAssayEngine_GetRectMarkerPos(EngineHandle, n - 1, latin.constData(), &x1, &y1, &x2, &y2);
    }
    std::unique_ptr<TKrelCustomCursor> first(MakeCursor<TKrelCrossCursor>(p, s, colour, this));
    std::unique_ptr<TKrelCustomCursor> second(MakeCursor<TKrelCrossCursor>(p, s, colour, this));
    auto* a = static_cast<TKrelCrossCursor*>(first.get());
    auto* b = static_cast<TKrelCrossCursor*>(second.get());
    a->SetposX(FromEngine(logX, x1));
    a->SetposY(FromEngine(logY, y1));
    b->SetposX(FromEngine(logX, x2));
    b->SetposY(FromEngine(logY, y2));
    // The identifier is turned on for the first corner alone, so one marker does not carry it
    // twice.
    a->ShowId = true;
    if (isNew && !RegisterNewMarker(n, s, name, [&](const QByteArray& key) {
            return core.ZarvoAssayEngine_AddRectMarkerToPlot(EngineHandle, n - 1, key.constData(), x1, y1, x2, y2, colour);
        }))
        return false;
    // Cursor must hold the corner with x1 and y1 and Corner2 the other, as SendRectMarkerPos sends
    // them in that order.
    p.MarkerSlots[size_t(s)].Cursor = std::move(first);
    p.MarkerSlots[size_t(s)].Corner2 = std::move(second);
    return InstallMarker(n, s, mkRectangle, name, isNew);
}

// Differs from the other markers in two ways: its centre is not converted between log and data
// units, and it has four colours, of which the cursor shows the first.
bool TAEightPlotForm::AddQuadStatMarker(int n, bool isNew)
{
    const int s = OpenMarkerSlot(n, isNew, false);
    if (s < 0)
        return false;
    TPlotStructure& p = Plots[n];
    ZarvoCoreTable::Functions& core = Core();
    QString name;
    int32_t colours[4] = {};
    float x = 0, y = 0, a1 = 0, a2 = 0;
    if (isNew)
    {
        name = NewPlotMarkerName(n, s);
        const int index = ChooseMarkerColor(n, s);
        for (int q = 0; q < 4; ++q)
            colours[q] = MarkerPalette()[size_t((index + q) % 40)];
        // Quadrant centres travel in data units on either kind of axis.
        x = float(FromEngine(p.AxeX->Logarithmic(), 0.5 * UpperEnd(*p.AxeX)));
        y = float(FromEngine(p.AxeY->Logarithmic(), 0.5 * UpperEnd(*p.AxeY)));
    }
    else
    {
        char text[256] = {};
        core.ZarvoAssayEngine_GetMarkerName(EngineHandle, n - 1, p.MarkerCount - 1, text, 255);
        name = QString::fromLatin1(text);
        const QByteArray latin = name.toLatin1();
        core.ZarvoAssayEngine_GetQuadstatMarkerColor(EngineHandle, n - 1, latin.constData(), &colours[0], &colours[1],
                                                     &colours[2], &colours[3]);
        core.ZarvoAssayEngine_GetQuadstatMarkerPos(EngineHandle, n - 1, latin.constData(), &x, &y, &a1, &a2);
    }
    std::unique_ptr<TKrelCustomCursor> owner(MakeCursor<TKrelObliqueCrossCursor>(p, s, colours[0], this));
    auto* c = static_cast<TKrelObliqueCrossCursor*>(owner.get());
    c->anglemin = 5;
    c->ExtAngle = 85;
    c->Setlocked(false);
    c->MovingRectWidth = 2;
    c->SetPosx(x);
    c->SetPosy(y);
    c->Setangle1(a1);
    c->Setangle2(a2);
    c->ShowId = true;
    if (isNew && !RegisterNewMarker(n, s, name, [&](const QByteArray& key) {
            return core.ZarvoAssayEngine_AddQuadstatMarkerToPlot(EngineHandle, n - 1, key.constData(), x, y, a1, a2);
        }))
        return false;
    if (isNew)
    {
        // The call that adds the marker takes no colours, so they follow separately. The key is
        // made anew from name, since registering may have settled on another one.
        const QByteArray latin = name.toLatin1();
        core.ZarvoAssayEngine_SetQuadstatMarkerColor(EngineHandle, n - 1, latin.constData(), colours[0], colours[1],
                                                     colours[2], colours[3]);
    }
    p.MarkerSlots[size_t(s)].Cursor = std::move(owner);
    return InstallMarker(n, s, mkQuadrant, name, isNew);
}

// The centre is converted like a rectangle's corner, but both axis lengths and the angle pass
// between engine and cursor unchanged on either kind of axis.
bool TAEightPlotForm::AddEllipseMarker(int n, bool isNew)
{
    const int s = OpenMarkerSlot(n, isNew, false);
    if (s < 0)
        return false;
    TPlotStructure& p = Plots[n];
    ZarvoCoreTable::Functions& core = Core();
    const bool logX = p.AxeX->Logarithmic(), logY = p.AxeY->Logarithmic();
    QString name;
    Vcl::TColor colour = 0;
    // The two lengths are the size of a new ellipse; for a loaded one the engine's values replace
    // them.
    float x = 0, y = 0, axis1 = 1000, axis2 = 600, angle = 0;
    if (isNew)
    {
        name = NewPlotMarkerName(n, s);
        colour = MarkerPalette()[size_t(ChooseMarkerColor(n, s) % 40)];
        x = float(0.5 * UpperEnd(*p.AxeX));
        y = float(0.5 * UpperEnd(*p.AxeY));
    }
    else
    {
        char text[256] = {};
        core.ZarvoAssayEngine_GetMarkerName(EngineHandle, n - 1, p.MarkerCount - 1, text, 255);
        name = QString::fromLatin1(text);
        const QByteArray latin = name.toLatin1();
        core.ZarvoAssayEngine_GetMarkerColor(EngineHandle, n - 1, latin.constData(), &colour);
        core.ZarvoAssayEngine_GetEllipticalMarkerPos(EngineHandle, n - 1, latin.constData(), &x, &y, &axis1, &axis2,
                                                     &angle);
    }
    std::unique_ptr<TKrelCustomCursor> owner(MakeCursor<TZRVEllipseCursor>(p, s, colour, this));
    auto* c = static_cast<TZRVEllipseCursor*>(owner.get());
    c->SetPosX(FromEngine(logX, x));
    c->SetPosY(FromEngine(logY, y));
    c->SetAxis1(axis1);
    c->SetAxis2(axis2);
    c->SetAngle(angle);
    c->ShowId = true;
    if (isNew && !RegisterNewMarker(n, s, name, [&](const QByteArray& key) {
            return core.ZarvoAssayEngine_AddEllipticalMarkerToPlot(EngineHandle, n - 1, key.constData(), x, y, axis1,
                                                                  axis2, angle, colour);
        }))
        return false;
    p.MarkerSlots[size_t(s)].Cursor = std::move(owner);
    return InstallMarker(n, s, mkEllipse, name, isNew);
}

bool TAEightPlotForm::AddOctagonalMarker(int n, bool isNew)
{
    const int s = OpenMarkerSlot(n, isNew, false);
    if (s < 0)
        return false;
    TPlotStructure& p = Plots[n];
    ZarvoCoreTable::Functions& core = Core();
    const bool logX = p.AxeX->Logarithmic(), logY = p.AxeY->Logarithmic();
    QString name;
    Vcl::TColor colour = 0;
    // The engine's layout is eight X values followed by eight Y values, so vertex i has its Y at 8
    // + i.
    float v[16] = {};
    if (isNew)
    {
        // Fractions of the two axes for a new octagon, from the left end of the top edge
        // clockwise. X and Y are paired by index: the first vertex is at 0.38, 0.75 and the third
        // at 0.75, 0.61.
        static constexpr double fx[8] = {0.38, 0.61, 0.75, 0.75, 0.61, 0.38, 0.25, 0.25};
        static constexpr double fy[8] = {0.75, 0.75, 0.61, 0.38, 0.25, 0.25, 0.38, 0.61};
        name = NewPlotMarkerName(n, s);
        colour = MarkerPalette()[size_t(ChooseMarkerColor(n, s) % 40)];
        const double ux = UpperEnd(*p.AxeX), uy = UpperEnd(*p.AxeY);
        for (int i = 0; i < 8; ++i)
        {
            v[i] = float(fx[i] * ux);
            v[8 + i] = float(fy[i] * uy);
        }
    }
    else
    {
        char text[256] = {};
        core.ZarvoAssayEngine_GetMarkerName(EngineHandle, n - 1, p.MarkerCount - 1, text, 255);
        name = QString::fromLatin1(text);
        const QByteArray latin = name.toLatin1();
        core.ZarvoAssayEngine_GetMarkerColor(EngineHandle, n - 1, latin.constData(), &colour);
        core.ZarvoAssayEngine_GetOctagonalMarkerPos(EngineHandle, n - 1, latin.constData(), v);
    }
    std::unique_ptr<TKrelCustomCursor> owner(MakeCursor<TZRVOctagonalCursor>(p, s, colour, this));
    auto* c = static_cast<TZRVOctagonalCursor*>(owner.get());
    for (int i = 0; i < 8; ++i)
        c->SetVertex(i + 1, QPointF(FromEngine(logX, v[i]), FromEngine(logY, v[8 + i])));
    c->ShowId = true;
    if (isNew && !RegisterNewMarker(n, s, name, [&](const QByteArray& key) {
            return core.ZarvoAssayEngine_AddOctagonalMarkerToPlot(EngineHandle, n - 1, key.constData(), v, colour);
        }))
        return false;
    p.MarkerSlots[size_t(s)].Cursor = std::move(owner);
    return InstallMarker(n, s, mkOctagon, name, isNew);
}

// ---------------------------------------------------------------------------------------------------------
// Sending and chaining

namespace
{
// The plot and slot a cursor stands for: the graph's tag and the cursor's tag - 1.
bool Locate(const TAEightPlotForm& form, TKrelCustomCursor* c, int& n, int& s)
{
    if (!c || !c->Graph())
        return false;
    // Both outputs are written before they are checked, so they mean something just when the
    // result is true.
    n = c->Graph()->Tag;
    s = c->Tag - 1;
    // The name test keeps out cursors whose marker is not installed yet or has been cleared.
    return n >= 1 && n <= kPlotCount && s >= 0 && s < int(form.Plots[n].Markers.size()) &&
           !form.Plots[n].Markers[size_t(s)].isEmpty();
}
} // namespace

// Sends the bar's range and height and returns the engine's mask of affected plots. 0 also stands
// for "nothing sent": a cursor of another kind, no engine, or a cursor without a marker.
uint16_t TAEightPlotForm::SendHistogramMarkerPos(TKrelCustomCursor* cursor)
{
    auto* c = dynamic_cast<TKrelLineCursorEx*>(cursor);
    int n = 0, s = 0;
    if (!c || !EngineHandle || !Locate(*this, c, n, s))
        return 0;
    const TPlotStructure& p = Plots[n];
    const bool logX = p.AxeX->Logarithmic();
    const QByteArray name = p.Markers[size_t(s)].toLatin1();
    uint16_t mask = 0;
    Core().ZarvoAssayEngine_SetHistogramMarkerPos(EngineHandle, n - 1, name.constData(),
                                                  float(ToEngine(logX, double(c->PosMin()))),
                                                  float(ToEngine(logX, double(c->PosMax()))), &mask);
    // Height goes back as a whole percentage: a bar at 60 on an axis up to 200 is sent as 30. An
    // axis without a positive end is skipped, since the division would have no meaning.
    const double yUpper = double(p.AxeY->GetMaxValue());
    if (yUpper > 0)
        Core().ZarvoAssayEngine_SetHistogramMarkerYPos(EngineHandle, n - 1, name.constData(),
                                                       int32_t(std::lround(double(c->PosY()) * 100 / yUpper)));
    return mask;
}

// The dragged cursor may be either corner, so it serves just to find the slot; both corners are
// then read from there and sent together. A slot lacking one of them sends nothing.
uint16_t TAEightPlotForm::SendRectMarkerPos(TKrelCustomCursor* cursor)
{
    int n = 0, s = 0;
    if (!dynamic_cast<TKrelCrossCursor*>(cursor) || !EngineHandle || !Locate(*this, cursor, n, s))
        return 0;
    const TPlotStructure& p = Plots[n];
    auto* a = dynamic_cast<TKrelCrossCursor*>(p.MarkerSlots[size_t(s)].Cursor.get());
    auto* b = dynamic_cast<TKrelCrossCursor*>(p.MarkerSlots[size_t(s)].Corner2.get());
    if (!a || !b)
        return 0;
    const bool logX = p.AxeX->Logarithmic(), logY = p.AxeY->Logarithmic();
    const QByteArray name = p.Markers[size_t(s)].toLatin1();
    uint16_t mask = 0;
    Core().ZarvoAssayEngine_SetRectMarkerPos(EngineHandle, n - 1, name.constData(), float(ToEngine(logX, double(a->posX()))),
                                             float(ToEngine(logY, double(a->posY()))),
                                             float(ToEngine(logX, double(b->posX()))),
                                             float(ToEngine(logY, double(b->posY()))), &mask);
    return mask;
}

QString TAEightPlotForm::NewPlotMarkerName(int n, int s) const { return NewMarkerName(n, s); }

// The centre goes out in data units, as it came in, and the angles as they are. The engine call
// reports no mask, so the plot's own bit stands in for it.
uint16_t TAEightPlotForm::SendQuadStatMarkerPos(TKrelCustomCursor* cursor)
{
    auto* c = dynamic_cast<TKrelObliqueCrossCursor*>(cursor);
    int n = 0, s = 0;
    if (!c || !EngineHandle || !Locate(*this, c, n, s))
        return 0;
    const QByteArray name = Plots[n].Markers[size_t(s)].toLatin1();
    Core().ZarvoAssayEngine_SetQuadstatMarkerPos(EngineHandle, n - 1, name.constData(), float(c->Posx()),
                                                 float(c->Posy()), float(c->angle1()), float(c->angle2()));
    return OwnBit(n);
}

// Converts the centre for each axis separately, as one may be log and the other linear, and sends
// the lengths and angle unchanged.
uint16_t TAEightPlotForm::SendEllipseMarkerPos(TKrelCustomCursor* cursor)
{
    auto* c = dynamic_cast<TZRVEllipseCursor*>(cursor);
    int n = 0, s = 0;
    if (!c || !EngineHandle || !Locate(*this, c, n, s))
        return 0;
    const TPlotStructure& p = Plots[n];
    const QByteArray name = p.Markers[size_t(s)].toLatin1();
    uint16_t mask = 0;
    Core().ZarvoAssayEngine_SetEllipticalMarkerPos(EngineHandle, n - 1, name.constData(),
                                                   float(ToEngine(p.AxeX->Logarithmic(), c->PosX())),
                                                   float(ToEngine(p.AxeY->Logarithmic(), c->PosY())), float(c->Axis1()),
                                                   float(c->Axis2()), float(c->Angle()), &mask);
    return mask;
}

// Unlike the other Send methods this one also changes the cursor: each vertex is rounded in the
// engine's units and set back, so the outline drawn and the outline counted agree.
uint16_t TAEightPlotForm::SendOctagonalMarkerPos(TKrelCustomCursor* cursor)
{
    auto* c = dynamic_cast<TZRVOctagonalCursor*>(cursor);
    int n = 0, s = 0;
    if (!c || !EngineHandle || !Locate(*this, c, n, s))
        return 0;
    const TPlotStructure& p = Plots[n];
    const bool logX = p.AxeX->Logarithmic(), logY = p.AxeY->Logarithmic();
    float v[16] = {};
    for (int i = 1; i <= 8; ++i)
    {
        const QPointF vertex = c->GetVertex(i);
        // The rounding is done after the logarithm, because that is the value sent; rounding in
        // data units would not give the same point on a log axis.
        const double x = RoundToEngine(ToEngine(logX, vertex.x()));
        const double y = RoundToEngine(ToEngine(logY, vertex.y()));
        // The shape snaps to what the engine keeps.
        c->SetVertex(i, QPointF(FromEngine(logX, x), FromEngine(logY, y)));
        v[i - 1] = float(x);
        v[8 + i - 1] = float(y);
    }
    const QByteArray name = p.Markers[size_t(s)].toLatin1();
    uint16_t mask = 0;
    Core().ZarvoAssayEngine_SetOctagonalMarkerPos(EngineHandle, n - 1, name.constData(), v, &mask);
    return mask;
}

// Multiplies marker positions along one axis by f, with axis 0 for X and any other value for Y,
// and returns the joined masks. It redraws nothing itself, so the caller has to act on the mask.
uint16_t TAEightPlotForm::ScaleMarkersOnAxis(int n, int axis, double f)
{
    if (n < 1 || n > kPlotCount || !EngineHandle)
        return 0;
    TPlotStructure& p = Plots[n];
    uint16_t mask = 0;
    for (size_t s = 0; s < p.MarkerSlots.size() && s < p.Markers.size(); ++s)
    {
        TPlotCursors& slot = p.MarkerSlots[s];
        TKrelCustomCursor* c = slot.Cursor.get();
        if (p.Markers[s].isEmpty() || !c)
            continue;
        // A marker keeps outlining the same events when the axis's range follows the signal (a log
        // axis's upper decade stands for the linear axis's end); the shapes with their own size are
        // sent again as they are.
        switch (slot.Kind)
        {
        case mkHistogram:
            // A histogram range lies along X, so a change of the Y axis neither moves nor sends
            // it. With f = 2 a range of 100..400 becomes 200..800.
            if (auto* bar = dynamic_cast<TKrelLineCursorEx*>(c); bar && axis == 0)
            {
                SetLineRange(*bar, double(bar->PosMin()) * f, double(bar->PosMax()) * f);
                mask |= SendHistogramMarkerPos(bar);
            }
            break;
        case mkRectangle:
            // Both corners are moved before the single send, which reads the two of them. A
            // missing corner fails the cast and is passed over.
            for (TKrelCustomCursor* corner : {c, slot.Corner2.get()})
                if (auto* x = dynamic_cast<TKrelCrossCursor*>(corner))
                {
                    if (axis == 0)
                        x->SetposX(x->posX() * f);
                    else
                        x->SetposY(x->posY() * f);
                }
            mask |= SendRectMarkerPos(c);
            break;
        case mkQuadrant: mask |= SendQuadStatMarkerPos(c); break;
        case mkEllipse: mask |= SendEllipseMarkerPos(c); break;
        case mkOctagon: mask |= SendOctagonalMarkerPos(c); break;
        default: break;
        }
    }
    return mask;
}

// Lines up a histogram's ranges starting from marker k, counted from 1, and sends those that
// changed. Returns 0 when there is nothing to chain: fewer than two slots, an empty slot k, or a
// plot whose markers may overlap.
uint16_t TAEightPlotForm::AlignHistogramMarkers(int n, int k)
{
    if (n < 1 || n > kPlotCount || !EngineHandle)
        return 0;
    TPlotStructure& p = Plots[n];
    if (k < 1 || k > p.MarkerCount || p.MarkerCount < 2 || p.Markers[size_t(k - 1)].isEmpty() ||
        Core().ZarvoAssayEngine_CanHistoMarkersOverlap(EngineHandle, n - 1))
        return 0;
    // One entry per slot, gaps included, so a position in this list is also a slot number. Slots
    // without a bar stay marked as unused.
    std::vector<THistoRange> ranges(size_t(p.MarkerCount));
    for (int i = 0; i < p.MarkerCount; ++i)
        if (auto* c = dynamic_cast<TKrelLineCursorEx*>(p.MarkerSlots[size_t(i)].Cursor.get()))
            ranges[size_t(i)] = THistoRange{true, double(c->PosMin()), double(c->PosMax())};
    if (!ranges[size_t(k - 1)].used)
        return 0;
    uint16_t mask = 0;
    const bool logX = p.AxeX->Logarithmic();
    // The helper works on ranges in place and hands back the slots to update. The cast below is
    // unchecked and relies on those being slots that were marked as used, which have a bar.
    for (int i : ChainHistogramRanges(ranges, k - 1))
    {
        auto* c = static_cast<TKrelLineCursorEx*>(p.MarkerSlots[size_t(i)].Cursor.get());
        SetLineRange(*c, ranges[size_t(i)].lo, ranges[size_t(i)].hi);
        const QByteArray name = p.Markers[size_t(i)].toLatin1();
        uint16_t m = 0;
        // Sent directly rather than through SendHistogramMarkerPos: chaining alters the bounds but
        // not the bar's height.
        Core().ZarvoAssayEngine_SetHistogramMarkerPos(EngineHandle, n - 1, name.constData(),
                                                      float(ToEngine(logX, ranges[size_t(i)].lo)),
                                                      float(ToEngine(logX, ranges[size_t(i)].hi)), &m);
        mask |= m;
    }
    return mask;
}

// The end of every marker move, by mouse or by SetMarkerGeometry: the position goes to the engine,
// then whatever depends on it is redrawn. Changes from a cursor that stands for no named marker
// are dropped.
void TAEightPlotForm::OnMarkerCursorChange(TKrelCustomCursor* cursor)
{
    int n = 0, s = 0;
    if (!Locate(*this, cursor, n, s) || !EngineHandle)
        return;
    TPlotStructure& p = Plots[n];
    const int kind = p.MarkerSlots[size_t(s)].Kind;
    SetBusy(true);
    uint16_t m = 0;
    // The row to refresh in the results box; -1 asks for all of them.
    int row = s;
    switch (kind)
    {
    case mkHistogram:
    {
        m = SendHistogramMarkerPos(cursor);
        // Chaining needs two markers. It starts from the moved one, so that keeps the lead and its
        // neighbours follow; as their statistics change too, the whole box is rebuilt.
        int used = 0;
        for (int i = 0; i < p.MarkerCount; ++i)
            used += p.Markers[size_t(i)].isEmpty() ? 0 : 1;
        const bool overlap = Core().ZarvoAssayEngine_CanHistoMarkersOverlap(EngineHandle, n - 1);
        if (used >= 2 && !overlap)
        {
            m |= AlignHistogramMarkers(n, s + 1);
            row = -1;
        }
        break;
    }
    case mkRectangle: m = SendRectMarkerPos(cursor); break;
    case mkQuadrant: m = SendQuadStatMarkerPos(cursor); break;
    case mkEllipse: m = SendEllipseMarkerPos(cursor); break;
    case mkOctagon: m = SendOctagonalMarkerPos(cursor); break;
    default: break;
    }
    // The engine's mask tells how far the move reaches. For plot 2 its own bit is 2: a mask of 2
    // or 0 redraws that plot alone, while 6 also names plot 3 and refreshes by mask.
    if (m != 0 && m != OwnBit(n))
        RefreshPlotsByMask(m);
    else
    {
        DrawEvents(1, n);
        UpdateResultsBox(n, row);
    }
    SetBusy(false);
}

// Sets a marker from plain numbers in data units and then raises the change itself. The values
// depend on the kind and surplus ones are ignored; too few give false before anything has moved.
// The unchecked casts rely on Kind having been set together with the matching cursor.
bool TAEightPlotForm::SetMarkerGeometry(int n, const QString& name, const std::vector<double>& v)
{
    // This also checks n: a bad plot number finds no slot, so indexing Plots below is in range.
    const int s = MarkerSlotOf(n, name);
    if (s < 0)
        return false;
    TPlotCursors& slot = Plots[n].MarkerSlots[size_t(s)];
    TKrelCustomCursor* cursor = slot.Cursor.get();
    switch (slot.Kind)
    {
    case mkHistogram:
    {
        if (v.size() < 2)
            return false;
        auto* c = static_cast<TKrelLineCursorEx*>(cursor);
        SetLineRange(*c, v[0], v[1]);
        // The optional third value is the bar's height in percent of the Y axis, as the engine
        // keeps it.
        if (v.size() > 2)
            c->SetPosY(double(Plots[n].AxeY->GetMaxValue()) * v[2] / 100);
        break;
    }
    case mkRectangle:
    {
        if (v.size() < 4)
            return false;
        auto* a = static_cast<TKrelCrossCursor*>(cursor);
        auto* b = static_cast<TKrelCrossCursor*>(slot.Corner2.get());
        a->SetposX(v[0]);
        a->SetposY(v[1]);
        b->SetposX(v[2]);
        b->SetposY(v[3]);
        break;
    }
    case mkQuadrant:
    {
        if (v.size() < 4)
            return false;
        auto* c = static_cast<TKrelObliqueCrossCursor*>(cursor);
        c->SetPosx(v[0]);
        c->SetPosy(v[1]);
        c->Setangle1(v[2]);
        c->Setangle2(v[3]);
        break;
    }
    case mkEllipse:
    {
        if (v.size() < 5)
            return false;
        auto* c = static_cast<TZRVEllipseCursor*>(cursor);
        c->SetPosX(v[0]);
        c->SetPosY(v[1]);
        c->SetAxis1(v[2]);
        c->SetAxis2(v[3]);
        c->SetAngle(v[4]);
        break;
    }
    case mkOctagon:
    {
        if (v.size() < 16)
            return false;
        auto* c = static_cast<TZRVOctagonalCursor*>(cursor);
        // The points come as X, Y pairs, so vertex 1 takes values 0 and 1 and vertex 8 takes 14
        // and 15. This is not the engine's order, which has all X values first.
        for (int i = 0; i < 8; ++i)
            c->SetVertex(i + 1, QPointF(v[size_t(2 * i)], v[size_t(2 * i + 1)]));
        break;
    }
    default: return false;
    }
    OnMarkerCursorChange(cursor);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Results boxes

TResultsBox* TAEightPlotForm::ResultsBoxOf(int n) const
{
    // Null for a bad plot number as well as for a plot without such a box, so callers need one
    // test.
    return n >= 1 && n <= kPlotCount ? qobject_cast<TResultsBox*>(Plots[n].ResultsBox) : nullptr;
}

namespace
{
// What a box's rows need beside the statistics: the plot's gating and the concentration's factors.
struct TRowContext
{
    bool gated = false;
    double dilution = 0;
    double flow = 0;
};

TRowContext RowContext(ZarvoHandle engine, const TPlotStructure& p, const QLineEdit* dilutionField)
{
    TRowContext context;
    context.flow = Core().ZarvoAssayEngine_CalculateFlowVolume(engine);
    bool ok = false;
    context.dilution = dilutionField ? dilutionField->text().toDouble(&ok) : 1;
    if (!ok)
        context.dilution = 0;
    // Taken from the cached gate index, so UpdateGateDisplays has to run before the rows are built
    // after a gating change.
    context.gated = p.GateIndex >= 0;
    return context;
}

// The rows of the marker in slot i: four for a quadrant marker, one for any other, none for an empty slot.
void AppendMarkerRows(ZarvoHandle engine, int n, const TPlotStructure& p, int i, const TRowContext& c,
                      std::vector<QStringList>& rows)
{
    ZarvoCoreTable::Functions& core = Core();
    const QString& name = p.Markers[size_t(i)];
    if (name.isEmpty())
        return;
    // The engine is asked for the marker type by index and for the statistics by name, which works
    // because slots and engine indices are kept equal.
    const QByteArray latin = name.toLatin1();
    if (!p.IsHistogram && core.ZarvoAssayEngine_GetDotplotMarkerType(engine, n - 1, i) == mkQuadrant)
    {
        // One call fills all four quadrants, so a failure turns all four rows into failed ones.
        RegionStatistics q[4] = {};
        const int32_t status = core.ZarvoAssayEngine_ComputeStatsForMarker(engine, n - 1, latin.constData(), q, 0, -1);
        static const char* const names[4] = {"LL", "LR", "UL", "UR"};
        for (int k = 0; k < 4; ++k)
            rows.push_back(status != 0 ? FailedResultsRow(QLatin1String(names[k]), false)
                                       : ResultsRow(QLatin1String(names[k]), q[k], false, c.gated, c.dilution, c.flow));
        return;
    }
    RegionStatistics stats{};
    const int32_t status = core.ZarvoAssayEngine_ComputeStatsForMarker(engine, n - 1, latin.constData(), &stats, 0, -1);
    // The number is the slot's, not a running count: with slots 0 and 2 filled the rows are M1 and
    // M3, and deleting a marker does not rename the others.
    const QString row = QStringLiteral("M%1").arg(i + 1);
    // A failed computation shows no numbers, not zeros.
    rows.push_back(status != 0 ? FailedResultsRow(row, p.IsHistogram)
                               : ResultsRow(row, stats, p.IsHistogram, c.gated, c.dilution, c.flow));
}
} // namespace

// The whole table as text: the header, the markers in slot order, then "All Events". The grid is
// empty for a bad plot number or without an engine, and otherwise has at least the header and the
// last row.
std::vector<QStringList> TAEightPlotForm::ResultsGrid(int n) const
{
    std::vector<QStringList> grid;
    if (n < 1 || n > kPlotCount || !EngineHandle)
        return grid;
    const TPlotStructure& p = Plots[n];
    const TRowContext context = RowContext(EngineHandle, p, EDilution);
    grid.push_back(ResultsHeader(p.IsHistogram));
    for (int i = 0; i < p.MarkerCount && i < int(p.Markers.size()); ++i)
        AppendMarkerRows(EngineHandle, n, p, i, context, grid);
    RegionStatistics all{};
    // A null marker name asks for the statistics of the plot as a whole.
    const int32_t status = Core().ZarvoAssayEngine_ComputeStatsForMarker(EngineHandle, n - 1, nullptr, &all, 0, -1);
    grid.push_back(status != 0 ? FailedResultsRow(QStringLiteral("All Events"), p.IsHistogram)
                               : ResultsRow(QStringLiteral("All Events"), all, p.IsHistogram, context.gated,
                                            context.dilution, context.flow));
    return grid;
}

// Has three depths. A valid index with a marker refreshes that marker's rows; a negative one
// rebuilds all rows and the two headings; an index that is empty or out of range rebuilds the rows
// and leaves the headings. A box that is not shown is skipped, which saves the computing.
void TAEightPlotForm::UpdateResultsBox(int n, int index)
{
    TResultsBox* box = ResultsBoxOf(n);
    if (!box || !Plots[n].StatsShown || !EngineHandle)
        return;
    TPlotStructure& p = Plots[n];
    ZarvoCoreTable::Functions& core = Core();
    if (index >= 0 && index < p.MarkerCount && index < int(p.Markers.size()) && !p.Markers[size_t(index)].isEmpty())
    {
        // A move recomputes only its marker's rows: found by name, else placed before "All Events".
        std::vector<QStringList> rows;
        AppendMarkerRows(EngineHandle, n, p, index, RowContext(EngineHandle, p, EDilution), rows);
        // Painting is held back while the rows go in, so a quadrant marker's four rows appear
        // together.
        box->listBox->setUpdatesEnabled(false);
        for (const QStringList& row : rows)
            box->PutRow(row, 1);
        box->listBox->setUpdatesEnabled(true);
        return;
    }
    const std::vector<QStringList> grid = ResultsGrid(n);
    if (index < 0)
    {
        if (p.IsHistogram)
            box->LbResultsBox->setText(QStringLiteral("Plot %1 - Histogram: ").arg(n) + ParameterShortName(p.XParam));
        else
            box->LbResultsBox->setText(QStringLiteral("Plot %1 - DotPlot: ").arg(n) + ParameterShortName(p.XParam) +
                                       QStringLiteral(" vs ") + ParameterShortName(p.YParam));
        const int gate = core.ZarvoAssayEngine_GetPlotGateNumber(EngineHandle, n - 1);
        if (gate < 0)
            box->LbGatedBy->setText(QStringLiteral("Not Gated"));
        else
        {
            char name[256] = {}, definition[256] = {};
            core.ZarvoAssayEngine_GetGateNameAndDef(EngineHandle, gate, name, 255, definition, 255);
            box->LbGatedBy->setText(QStringLiteral("Gated by: ") + QString::fromLatin1(name));
        }
    }
    // The plot number and engine were checked above, so the grid has a header to take off here;
    // the rest are the rows.
    box->SetRows(grid.front(), std::vector<QStringList>(grid.begin() + 1, grid.end()), p.IsHistogram);
}

// Places the box beside its plot, tells the engine it is shown, then fills and raises it. Nothing
// happens while the window is being adjusted.
void TAEightPlotForm::ShowPlotStats(int n)
{
    TResultsBox* box = ResultsBoxOf(n);
    if (!box || Adjusting)
        return;
    TPlotStructure& p = Plots[n];
    // The box stands on the application panel, the plot's group box inside the plot area.
    const QRect plot(PAppClient->mapFromGlobal(p.GroupBox->mapToGlobal(QPoint(0, 0))), p.GroupBox->size());
    const int width = 418, height = 167;
    // The box stands to the right of plots 1, 2, 5 and 6 and to the left of the others. A plot
    // whose left edge is at 600 gets its box at 600 - 418 - 5 = 177.
    const bool right = n == 1 || n == 2 || n == 5 || n == 6;
    int left = right ? plot.right() + 5 : plot.left() - width - 5;
    // The lower limit is applied last, so in a panel narrower than the box it still starts at 1
    // and runs over on the right.
    left = std::max(1, std::min(left, PAppClient->width() - width));
    const int top = std::max(0, std::min(plot.top(), PAppClient->height() - height));
    box->setGeometry(left, top, width, height);
    if (EngineHandle)
        // The engine's last two places hold height, then width.
        Core().ZarvoAssayEngine_SetStatSettings(EngineHandle, n - 1, 1, left, top, height, width);
    // Must be set before the update below, which returns at once for a box that is not shown.
    p.StatsShown = true;
    for (int c = 1; c < box->listBox->columnCount(); ++c)
        box->listBox->setColumnWidth(c, 64);
    UpdateResultsBox(n, -1);
    box->raise();
    box->show();
}

// Hides the box and stores it as closed in the engine, with its place zeroed. Clearing StatsShown
// stops later updates from computing statistics for it until ShowPlotStats opens it again.
void TAEightPlotForm::CloseResultsBox(int n)
{
    if (n < 1 || n > kPlotCount)
        return;
    Plots[n].ResultsBox->hide();
    if (EngineHandle)
        Core().ZarvoAssayEngine_SetStatSettings(EngineHandle, n - 1, 0, 0, 0, 0, 0);
    Plots[n].StatsShown = false;
}
