// The plate map, its menu and tool tip, and the well details list of the quantitation window.
#include "UKelvaraPlateMap.h"

#include "TKelvaraPlatePaint.h"

#include "TKelvaraCore.h"
#include "UKelvara.h"

#include "app/TZarvoCore.h"
#include "device/ILoaderPanel.h"
#include "vcl/TVclFormat.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

using namespace Kelvara;

namespace
{
ZarvoCoreTable::Functions& Core() { return TZarvoCore::Instance().Table(); }

// Read when a menu entry fires, so Shift counts if it is held at the moment of the choice,
// whatever was held when the menu opened.
bool ShiftHeld() { return QApplication::keyboardModifiers() & Qt::ShiftModifier; }
} // namespace

// ---------------------------------------------------------------------------------------------------------
// The plate grid: 13 x 9 cells, the first row and column the headers.

TKelvaraPlateGrid::TKelvaraPlateGrid(TAKelvara& window, QWidget* parent) : QWidget(parent), mWindow(window)
{
    setObjectName(QStringLiteral("SCPlateGrid"));
    // Without mouse tracking Qt sends move events only while a button is down, and the well tips
    // would not follow a hovering pointer.
    setMouseTracking(true);
    // Qt then opens no menu of its own on a right click; the press handler below opens the well
    // types menu itself, after it has settled the selection.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// Uses the CellSize that LayOutPlateMap sets, the same one that painting and CellAt use, so the
// drawn cells and the hit test stay aligned when the layout changes.
QRect TKelvaraPlateGrid::CellRect(int row, int column) const
{
    return PlateCellRect(row, column, CellSize);
}

// The column comes back in x and the row in y, so callers pass y() first to the model. Points
// outside are pulled to the nearest edge cell, which keeps a drag beyond the grid on its border:
// with a CellSize of 20, (300, 45) gives column 15, clamped to 12, and row 2. Row 0 and column 0
// are the headers and can be returned too.
QPoint TKelvaraPlateGrid::CellAt(QPoint point) const
{
    const int column = std::clamp(point.x() / CellSize, 0, kColumns);
    const int row = std::clamp(point.y() / CellSize, 0, kRows);
    return QPoint(column, row);
}

void TKelvaraPlateGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    PaintPlateGrid(painter, mWindow.Plate(), CellSize, size());
}

// A press updates the selection in the plate model. A right press also opens the well types menu,
// and where the model wants to keep the present selection for it, the menu opens without
// GridMouseDown, so a group of wells can be assigned in one go.
void TKelvaraPlateGrid::mousePressEvent(QMouseEvent* event)
{
    // The tip is put away in the label and in the model; the model decides in TipMove when to show
    // it again, so the two must agree.
    mWindow.WellTip->hide();
    mWindow.Plate().HideTip();
    const QPoint cell = CellAt(event->position().toPoint());
    if (event->button() == Qt::RightButton && mWindow.Plate().KeepsSelectionOnRightPress(cell.y(), cell.x()))
    {
        // The menu's aboutToShow signal runs the same call again, which does no harm: it only sets
        // the visibility of the entries from the current selection.
        mWindow.OnSCWellTypesMenuPopup();
        mWindow.pmSCWellTypes->popup(event->globalPosition().toPoint());
        return;
    }
    const Qt::KeyboardModifiers keys = event->modifiers();
    mWindow.Plate().GridMouseDown(cell.y(), cell.x(), keys & Qt::ShiftModifier, keys & Qt::ControlModifier);
    if (!(keys & (Qt::ShiftModifier | Qt::ControlModifier)))
        mWindow.SCTubeView->update();
    update();
    if (event->button() == Qt::RightButton)
    {
        // The selection is completed here, before the menu opens, because a popup menu takes over
        // the mouse and the release may not come back to this widget.
        mWindow.Plate().GridMouseUp(cell.y(), cell.x());
        mWindow.OnSCWellTypesMenuPopup();
        mWindow.pmSCWellTypes->popup(event->globalPosition().toPoint());
    }
}

// Serves both the running drag and the well tip. The two find the cell in different ways: the drag
// clamps to the grid, the tip does not.
void TKelvaraPlateGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (mWindow.Plate().Dragging())
    {
        const QPoint cell = CellAt(point);
        mWindow.Plate().GridMouseMove(cell.y(), cell.x());
        update();
    }
    const QPoint cell(point.x() / CellSize, point.y() / CellSize);
    // Gives the zero-based well index, counted row by row: row 1, column 1 is 12 + 1 - 13 = 0, row
    // 2, column 3 is 24 + 3 - 13 = 14, and row 8, column 12 is 95. The headers and points beyond
    // the last cell give -1, which stands for no well.
    const int index = cell.x() > 0 && cell.y() > 0 && cell.x() <= kColumns && cell.y() <= kRows
                          ? cell.y() * kColumns + cell.x() - 13
                          : -1;
    TTip tip;
    bool hide = false;
    // A true result means that there is a tip to show now. On false the label stays as it is
    // unless the model sets hide, so small moves do not make it flicker.
    if (mWindow.Plate().TipMove(index, mWindow.EnginePort(), mWindow.StdCurveUnit, tip, hide))
        mWindow.WellTip->ShowAt(tip.Text, Vcl::ToQColor(tip.Colour), mapToGlobal(point));
    else if (hide)
        mWindow.WellTip->hide();
}

void TKelvaraPlateGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // A release that ends no drag is ignored, so it can neither change the selection nor open a
    // data set.
    if (!mWindow.Plate().Dragging())
        return;
    const QPoint cell = CellAt(event->position().toPoint());
    const bool single = mWindow.Plate().GridMouseUp(cell.y(), cell.x());
    update();
    // Only a release that the model reports as a single well opens data, and only in analysis
    // mode; selecting several wells leaves the shown data set alone.
    if (single && mWindow.AnalysisMode)
        mWindow.OpenWellDataset(WellIndex(cell.y(), cell.x()));
}

// ---------------------------------------------------------------------------------------------------------
// The tube view: 284 x 93, tubes 1 to 10 in five columns of two from the right, 11 to 16 on the left.

TKelvaraTubeView::TKelvaraTubeView(TAKelvara& window, QWidget* parent) : QWidget(parent), mWindow(window)
{
    setObjectName(QStringLiteral("SCTubeView"));
    setMouseTracking(true);
    resize(284, 93);
}

void TKelvaraTubeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintTubeView(painter, mWindow.Plate(), size());
}

void TKelvaraTubeView::mousePressEvent(QMouseEvent* event)
{
    // A field that is being edited gets its focus loss before the selection changes, so whatever
    // it does on leaving still applies to the old selection.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    const Qt::KeyboardModifiers keys = event->modifiers();
    const bool right = event->button() == Qt::RightButton;
    TPlateModel& plate = mWindow.Plate();
    const bool wasSelected = plate.AnySelected();
    plate.TubeMouseDown(event->position().toPoint(), keys & Qt::ShiftModifier, keys & Qt::ControlModifier, right);
    if (!(keys & (Qt::ShiftModifier | Qt::ControlModifier)))
        mWindow.SCPlateGrid->update();
    update();
    if (right)
    {
        Q_UNUSED(wasSelected);
        // As in the grid, the press is completed before the menu opens, since the popup takes the
        // mouse and this widget may not see the release.
        plate.TubeMouseUp(event->position().toPoint());
        mWindow.OnSCWellTypesMenuPopup();
        mWindow.pmSCWellTypes->popup(event->globalPosition().toPoint());
    }
}

void TKelvaraTubeView::mouseMoveEvent(QMouseEvent* event)
{
    TPlateModel& plate = mWindow.Plate();
    const QPoint point = event->position().toPoint();
    // TubeMouseMove runs only during a drag, because of the short circuit, and the view is
    // repainted only when it returns something.
    if (plate.Dragging() && !plate.TubeMouseMove(point).empty())
        update();
    // TubeAt gives 0 where there is no tube, so tube numbers start at 1 and 0 is turned into the
    // index -1 below.
    const int tube = plate.TubeAt(point);
    TTip tip;
    bool hide = false;
    if (plate.TipMove(tube ? TubeIndex(tube) : -1, mWindow.EnginePort(), mWindow.StdCurveUnit, tip, hide))
    {
        // The tip hangs from the tube's frame, 5 pixels inside its lower right corner, and so
        // stays put while the pointer moves within the tube. On the grid it appears at the
        // pointer.
        const TItemRect& cell = plate.TubeItem(tube).FrameRect;
        mWindow.WellTip->ShowAt(tip.Text, Vcl::ToQColor(tip.Colour), mapToGlobal(QPoint(cell.Right - 5, cell.Bottom - 5)));
    }
    else if (hide)
        mWindow.WellTip->hide();
}

// Only completes the selection: unlike the grid, a release over a tube opens no data set.
void TKelvaraTubeView::mouseReleaseEvent(QMouseEvent* event)
{
    mWindow.Plate().TubeMouseUp(event->position().toPoint());
    update();
}

// ---------------------------------------------------------------------------------------------------------

TKelvaraTip::TKelvaraTip() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    // The label is a top-level window without a parent, so it can reach beyond the main window's
    // edges, and Qt's parent and child ownership does not delete it.
    setObjectName(QStringLiteral("WellTip"));
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(8);
    setFont(font);
    setMaximumWidth(300);
    setWordWrap(true);
    setMargin(3);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(255, 255, 225));
    setPalette(p);
    setFrameStyle(QFrame::Box | QFrame::Plain);
}

// Shows the tip with its top left corner at a global position. The text colour is set anew on each
// call, so none is left over from the well shown before.
void TKelvaraTip::ShowAt(const QString& text, QColor colour, QPoint global)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
    setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The size must follow the new text, and is taken before the label is shown so that it does
    // not appear in the size of the previous tip.
    adjustSize();
    move(global);
    show();
}

// ---------------------------------------------------------------------------------------------------------
// The window's plate map.

void TAKelvara::BuildPlateMap()
{
    gbPlateMap = new QGroupBox(QStringLiteral(" Plate Map "), PAppClient);
    gbPlateMap->setObjectName(QStringLiteral("gbPlateMap"));
    gbPlateMap->setGeometry(0, 0, 470, 300);
    SCTubeView = new TKelvaraTubeView(*this, gbPlateMap);
    SCTubeView->move(6, 0);
    SCPlateGrid = new TKelvaraPlateGrid(*this, gbPlateMap);
    Legend = new QGroupBox(QStringLiteral(" Legend "), gbPlateMap);
    Legend->setObjectName(QStringLiteral("Legend"));
    Legend->resize(80, 118);
    // The legend rows start below the group's title and are 16 pixels apart, so the third type
    // stands at 16 + 2 * 16 = 48.
    int y = 16;
    for (const TWellType& type : WellTypes())
    {
        auto* swatch = new QLabel(Legend);
        QPixmap circle(13, 13);
        circle.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is handed to the label; a pixmap
            // should not be copied while a painter is still active on it.
            QPainter p(&circle);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::black);
            p.setBrush(Vcl::ToQColor(type.Colour));
            // A 12 pixel ellipse with its one pixel outline covers pixels 0 to 12, which just
            // fills the 13 pixel pixmap without clipping.
            p.drawEllipse(0, 0, 12, 12);
        }
        swatch->setPixmap(circle);
        swatch->setGeometry(4, y, 13, 13);
        auto* text = new QLabel(QString::fromLatin1(type.Legend), Legend);
        QFont arial(QStringLiteral("Arial"));
        arial.setPixelSize(11);
        text->setFont(arial);
        text->setStyleSheet(QStringLiteral("color: green"));
        text->setGeometry(20, y - 1, 58, 15);
        y += 16;
    }
    // The buttons get only their size here; LayOutPlateMap places them, since their left edge
    // depends on whether the tubes are shown.
    auto button = [this](const char* name, const char* caption, const char* hint) {
        auto* b = new QPushButton(QString::fromLatin1(caption), gbPlateMap);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromLatin1(hint));
        b->resize(80, 24);
        return b;
    };
    BtnHideTubes = button("BtnHideTubes", "Hide Tubes", "Hide or show the tubes");
    BtnStdSetup = button("BtnStdSetup", "Setup", "Configure the popup menu for sample type & standard quantities");
    BtnExportPlate = button("BtnExportPlate", "Export Plate", "Export the plate map settings");
    BtnImportPlate = button("BtnImportPlate", "Import Plate", "Import the plate map settings");
    connect(BtnHideTubes, &QPushButton::clicked, this, [this] { OnBtnHideTubesClicked(); });
    lbWellMapInfo = new QLabel(QStringLiteral("To prevent linking of wells as replicates:  select the desired wells, "
                                              "hold down the shift key, and then right click to assign wells"),
                               gbPlateMap);
    lbWellMapInfo->setObjectName(QStringLiteral("lbWellMapInfo"));
    lbWellMapInfo->setWordWrap(true);
    QFont info = lbWellMapInfo->font();
    info.setPixelSize(10);
    lbWellMapInfo->setFont(info);

    pmSCWellTypes = new QMenu(this);
    pmSCWellTypes->setObjectName(QStringLiteral("pmSCWellTypes"));
    pmSCWellTypes->setToolTipsVisible(true);
    auto item = [this](QMenu* menu, const QString& caption, const QString& hint, int tag) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QStringLiteral("WellType") + caption);
        a->setToolTip(hint);
        a->setData(tag);
        // The tag is captured by value and passed on with the state of Shift, so
        // OnSCWellMenuClicked needs no access to the action itself.
        connect(a, &QAction::triggered, this, [this, tag] { OnSCWellMenuClicked(tag, ShiftHeld()); });
        return a;
    };
    QMenu* unknown = pmSCWellTypes->addMenu(QStringLiteral("Unknown"));
    unknown->menuAction()->setToolTip(QStringLiteral("Set the well as Unknown"));
    unknown->menuAction()->setData(1);
    UnknownDilutionMenu = unknown->addMenu(QStringLiteral("Diln Factor"));
    // BuildWellTypesMenu puts this property in front of the caption to name the entries, so
    // "Control" and "2" make "Control2". Two menus with the same kind would give entries of equal
    // names.
    UnknownDilutionMenu->setProperty("kind", QStringLiteral("Unknown"));
    QMenu* control = pmSCWellTypes->addMenu(QStringLiteral("Control"));
    control->menuAction()->setToolTip(QStringLiteral("Set the well as Control"));
    control->menuAction()->setData(2);
    ControlDilutionMenu = control->addMenu(QStringLiteral("Diln Factor"));
    ControlDilutionMenu->setProperty("kind", QStringLiteral("Control"));
    item(pmSCWellTypes, QStringLiteral("Blank"), QStringLiteral("Set the well as Blank"), 3);
    item(pmSCWellTypes, QStringLiteral("Empty"), QStringLiteral("Set the well as Not In Use"), 4);
    StandardMenu = pmSCWellTypes->addMenu(QStringLiteral("Standard"));
    StandardMenu->setProperty("kind", QStringLiteral("Standard"));
    StandardMenu->menuAction()->setToolTip(QStringLiteral("Set the well as Standard"));
    item(pmSCWellTypes, QStringLiteral("Excluded"), QString(), 1);
    connect(pmSCWellTypes, &QMenu::aboutToShow, this, [this] { OnSCWellTypesMenuPopup(); });

    WellTip = new TKelvaraTip();
    // These calls must stay last: LayOutPlateMap uses the grid, the tubes, the legend, the four
    // buttons and the hint, which must exist by then. Two toggles bring mTubesHidden back to the
    // value it had before.
    OnBtnHideTubesClicked(); // lays the map out with the tubes shown, then hidden at show
    OnBtnHideTubesClicked();
}

// Starts over with a default plate model. The well details list is not refilled here;
// FillWellDetails does that.
void TAKelvara::CreatePlateMap()
{
    mPlate = TPlateModel();
    RepaintPlateMap();
}

void TAKelvara::RepaintPlateMap()
{
    SCPlateGrid->update();
    SCTubeView->update();
}

// Built anew from the current EngineHandle on each call, so no port for an earlier handle is kept
// in the window.
Kelvara::TEnginePort TAKelvara::EnginePort() const
{
    return KelvaraEnginePort(EngineHandle);
}

void TAKelvara::OnBtnHideTubesClicked()
{
    mTubesHidden = !mTubesHidden;
    LayOutPlateMap();
}

int TAKelvara::PlateMapRoom() const
{
    // The loader frame (acquisition) and the adjust group sit at the client's right, beside the map: it
    // keeps left of them.
    int room = 470;
    // Either frame may be null or hidden and then takes no room. isVisibleTo looks at the frame's
    // state relative to the client area, so this also works before the window itself is shown. A
    // frame at x 400 with the map at 0 leaves 400 - 6 = 394 pixels, and the smallest result wins.
    for (QWidget* frame : {AutoLoader ? AutoLoader->PanelWidget() : nullptr, static_cast<QWidget*>(GBAdjust)})
        if (frame && frame->isVisibleTo(PAppClient))
            room = std::min(room, frame->x() - 6 - gbPlateMap->x());
    return room;
}

void TAKelvara::LayOutPlateMap()
{
    const TTubesLayout& table = TubesLayout(mTubesHidden);
    const int room = PlateMapRoom();
    // The fitted layout is a copy, so the shifts made below do not reach the shared table and
    // cannot add up over repeated calls.
    TTubesLayout layout = FitTubesLayout(table, room);
    // With the tubes hidden the group's title shows: the grid and the hint under it start below the title
    // as this font draws it (the table's top is a caption of 12 pixels), not over its lower half.
    if (mTubesHidden)
    {
        // With a font height of 15 and a GridTop of 12 the grid moves down by 15 + 2 - 12 = 5
        // pixels; where it already starts low enough, the result is 0.
        const int drop = std::max(0, gbPlateMap->fontMetrics().height() + 2 - layout.GridTop);
        // Tested before GridTop moves, since the equality would no longer hold afterwards. Only a
        // hint that lies directly under the grid moves with it; one placed elsewhere keeps its
        // position.
        const bool hintUnder = layout.InfoTop == layout.GridTop + layout.GridHeight;
        layout.GridTop += drop;
        if (hintUnder)
            layout.InfoTop += drop;
    }
    BtnHideTubes->setText(QString::fromLatin1(layout.Caption));
    SCTubeView->setVisible(!mTubesHidden);
    // Painting and hit testing both divide the widget by this size, so it has to change together
    // with the geometry set next.
    SCPlateGrid->CellSize = layout.CellSize;
    SCPlateGrid->setGeometry(2, layout.GridTop, layout.GridWidth, layout.GridHeight);
    // The height is taken from the layout after the shift above, so that the group still encloses
    // the lowered grid and hint.
    gbPlateMap->resize(room, PlateMapHeight(layout));
    Legend->move(layout.ButtonsLeft, 12);
    // The legend starts at 12 and is 118 high, so it ends at 130 and the first button follows 4
    // pixels below. A button is 24 high and the step is 28, which keeps the same gap between them:
    // 134, 162, 190, 218.
    int y = 134;
    for (QPushButton* b : {BtnHideTubes, BtnStdSetup, BtnExportPlate, BtnImportPlate})
    {
        b->move(layout.ButtonsLeft, y);
        y += 28;
    }
    lbWellMapInfo->setGeometry(layout.InfoLeft, layout.InfoTop, layout.InfoWidth, layout.InfoHeight);
    SCPlateGrid->update();
}

// Refills the standard and dilution submenus from the engine's lists. Each tag is looked up later
// in StdQtyList and DilutionList by OnSCWellMenuClicked, so those lists and the menus must change
// together; a list replaced without a rebuild would give an entry another value than its caption
// shows.
void TAKelvara::BuildWellTypesMenu()
{
    char buffer[512] = {};
    if (EngineHandle && KelvaraCore().ZarvoKelvaraAssayEngine_GetStdQtys)
        KelvaraCore().ZarvoKelvaraAssayEngine_GetStdQtys(EngineHandle, buffer, int(sizeof buffer));
    // Ends the text within the buffer even if the engine filled it to the last byte.
    buffer[sizeof buffer - 1] = '\0';
    // Clearing a menu deletes the actions it owns, and their connections go with them, so repeated
    // rebuilds do not pile up entries or handlers.
    StandardMenu->clear();
    const QStringList standards = SortedLines(QString::fromLatin1(buffer), true);
    // An empty answer, also the result when there is no engine, keeps the previous list, and the
    // menu is filled from that.
    if (!standards.isEmpty())
        StdQtyList = standards;
    auto add = [this](QMenu* menu, const TMenuItem& entry) {
        QAction* a = menu->addAction(entry.Caption);
        // Named for scripts: "Standard10.000", "Unknown2", "Control1".
        a->setObjectName(menu->property("kind").toString() + entry.Caption);
        a->setData(entry.Tag);
        // A copy for the handler, because the entry is only a reference into a list that is gone
        // by the time the action is triggered.
        const int tag = entry.Tag;
        connect(a, &QAction::triggered, this, [this, tag] { OnSCWellMenuClicked(tag, ShiftHeld()); });
    };
    for (const TMenuItem& entry : MenuItems(StdQtyList, 5))
        add(StandardMenu, entry);
    // The buffer is used twice. If the second call is skipped or writes nothing, the standards
    // still in it would otherwise be read as dilution factors.
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    if (EngineHandle && KelvaraCore().ZarvoKelvaraAssayEngine_GetDilutionFactors)
        KelvaraCore().ZarvoKelvaraAssayEngine_GetDilutionFactors(EngineHandle, buffer, int(sizeof buffer));
    buffer[sizeof buffer - 1] = '\0';
    UnknownDilutionMenu->clear();
    ControlDilutionMenu->clear();
    const QStringList dilutions = SortedLines(QString::fromLatin1(buffer), false);
    if (!dilutions.isEmpty())
        DilutionList = dilutions;
    for (const TMenuItem& entry : MenuItems(DilutionList, 50))
    {
        add(UnknownDilutionMenu, entry);
        // The same factor stands in both submenus with tags 50 apart, so one number tells the kind
        // of well as well as the factor: an entry tagged 53 under Unknown gets 103 under Control.
        add(ControlDilutionMenu, {entry.Caption, entry.Tag + 50});
    }
}

// Without a selection there is nothing to assign, so the top-level entries are hidden, and their
// submenus with them.
void TAKelvara::OnSCWellTypesMenuPopup()
{
    const bool any = mPlate.AnySelected();
    for (QAction* a : pmSCWellTypes->actions())
        a->setVisible(any);
}

// Carries out a menu choice: the tag becomes an assignment, the model applies it to the plate
// through the engine port, and the map, the warning and the list follow.
void TAKelvara::OnSCWellMenuClicked(int tag, bool shift)
{
    const TAssignment assignment = AssignmentOfTag(tag, StdQtyList, DilutionList);
    // A negative result stops here, before the data is marked as modified or the recalculation
    // warning appears.
    const int last = mPlate.Assign(EnginePort(), assignment, shift);
    if (last < 0)
        return;
    if (AnalysisFileOpen && EngineHandle)
        Core().ZarvoAssayEngine_SetDataModifiedFlag(EngineHandle, true);
    // The pointer goes beside the last assigned position.
    const TPlace place = PlaceOf(last);
    QPoint target;
    if (place.Row > 0)
        target = SCPlateGrid->mapToGlobal(SCPlateGrid->CellRect(place.Row, place.Column).topLeft() + QPoint(5, 5));
    else
    {
        // In row 0 the place is a tube, and its column holds the tube number.
        const TItemRect& cell = mPlate.TubeItem(place.Column).FrameRect;
        target = SCTubeView->mapToGlobal(QPoint(cell.Left + 5, cell.Top + 5));
    }
    QCursor::setPos(target);
    RepaintPlateMap();
    // Must be set before the list is filled below, as FillWellDetails reads it to show the
    // outdated concentrations in red.
    WellSettingsChanged = true;
    if (AnalysisFileOpen)
        lbRecalculateWarning->show();
    // Called with false on purpose of the menu's state: a reread would rebuild the submenus and so
    // delete the action whose signal is being handled here.
    FillWellDetails(false);
}

// Marks the well that belongs to the open data set. A well that is already selected returns early,
// so a selection of several wells that includes it is left as it is.
void TAKelvara::SelectWellOfCurrentDataset(int well)
{
    const TPlace place = PlaceOf(well);
    TWell* record = mPlate.Record(well);
    if (place.Row < 0 || !record || record->Selected)
        return;
    if (place.Row > 0)
        mPlate.ClearWellSelection();
    else
        mPlate.ClearTubeSelection();
    // A tube's selection is kept twice, in its well record and in its tube item. Both have to be
    // set, or the tube view and the code that reads the records would disagree.
    record->Selected = true;
    if (place.Row == 0)
        mPlate.TubeItem(place.Column).Selected = true;
    RepaintPlateMap();
}

// Makes this the only selected position on the plate, wells and tubes alike, before the base form
// handles the change. If the model has no record for it, nothing stays selected, and the base form
// is still called.
void TAKelvara::ShowSelectedWell(int row, int column)
{
    mPlate.ClearWellSelection();
    mPlate.ClearTubeSelection();
    if (TWell* record = mPlate.Record(IndexOf({row, column})))
    {
        record->Selected = true;
        if (row == 0)
            mPlate.TubeItem(column).Selected = true;
    }
    RepaintPlateMap();
    TAEightPlotForm::ShowSelectedWell(row, column);
}

// ---------------------------------------------------------------------------------------------------------
// The well details list.

void TAKelvara::BuildWellList()
{
    gbWellList = new QGroupBox(QStringLiteral(" Well Details "), PAppClient);
    gbWellList->setObjectName(QStringLiteral("gbWellList"));
    gbWellList->resize(270, 300);
    listWellDetails = new QTableWidget(2, 10, gbWellList);
    listWellDetails->setObjectName(QStringLiteral("listWellDetails"));
    // Below the group's title and the sort box.
    listWellDetails->setGeometry(6, 62, 240, 204);
    listWellDetails->verticalHeader()->hide();
    listWellDetails->verticalHeader()->setDefaultSectionSize(20);
    listWellDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
    listWellDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table sends cellEntered for a hovering pointer only with mouse tracking on; the tool tip
    // set below depends on it.
    listWellDetails->setMouseTracking(true);
    QPalette p = listWellDetails->palette();
    p.setColor(QPalette::Highlight, Vcl::ToQColor(7731103));
    p.setColor(QPalette::HighlightedText, Qt::black);
    listWellDetails->setPalette(p);
    listWellDetails->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { color: green; font-weight: bold; }"));
    // This signal also comes when the code itself changes the selection. FillWellDetails therefore
    // blocks the table's signals, and OpenWellDataset sets ListRowGuard.
    connect(listWellDetails, &QTableWidget::itemSelectionChanged, this, [this] { OnListWellDetailsClicked(); });
    connect(listWellDetails, &QTableWidget::cellEntered, this, [this](int row, int column) {
        const QTableWidgetItem* item = listWellDetails->item(row, column);
        listWellDetails->setToolTip(column == 0 && item && !item->text().isEmpty() ? item->text() : QString());
    });
    RGWellListSortorder = new QGroupBox(QStringLiteral(" Sort by "), gbWellList);
    RGWellListSortorder->setObjectName(QStringLiteral("RGWellListSortorder"));
    SortGroup = new QButtonGroup(RGWellListSortorder);
    const char* orders[] = {"Row", "Column", "Replicate"};
    // Each choice as wide as its text needs, under the group's title.
    int x = 4;
    for (int i = 0; i < 3; ++i)
    {
        auto* radio = new QRadioButton(QString::fromLatin1(orders[i]), RGWellListSortorder);
        const int w = radio->sizeHint().width();
        radio->setGeometry(x, 16, w, 20);
        x += w;
        // The ids 0, 1 and 2 follow the order of the captions and are what SortOrder returns, so a
        // new choice must keep both in step.
        SortGroup->addButton(radio, i);
    }
    // The box takes its width from the sum of the choices, so it can only be sized after the loop
    // has placed them.
    RGWellListSortorder->setGeometry(6, 18, x + 2, 40);
    SortGroup->button(0)->setChecked(true);
    connect(SortGroup, &QButtonGroup::idClicked, this, [this] { OnRGWellListSortOrderChanged(); });
    auto warning = [this](const char* name, const QString& text) {
        auto* label = new QLabel(text, gbWellList);
        label->setObjectName(QLatin1String(name));
        label->setStyleSheet(QStringLiteral("color: red"));
        // Just under the list, which ends at 62 + 204 = 266.
        label->setGeometry(6, 270, 260, 14);
        label->hide();
        return label;
    };
    lbRecalculateWarning = warning("lbRecalculateWarning", kRecalculateWarning);
    lbMFIError = warning("lbMFIError", kMFIWarning);
    BtnExpandWellGrid = new QPushButton(QStringLiteral("Expand"), gbWellList);
    BtnExpandWellGrid->setObjectName(QStringLiteral("BtnExpandWellGrid"));
    BtnExpandWellGrid->setToolTip(QStringLiteral("Expand/Contract the Wells grid"));
    // Beside the sort box, inside the group's frame.
    const int expandLeft = RGWellListSortorder->geometry().right() + 3;
    // right() is the last pixel inside the box, so adding 3 leaves 2 pixels free. With a box 180
    // wide at 6, right() is 185, the button starts at 188 and gets 270 - 4 - 188 = 78 pixels.
    BtnExpandWellGrid->setGeometry(expandLeft, 26, gbWellList->width() - 4 - expandLeft, 24);
    connect(BtnExpandWellGrid, &QPushButton::clicked, this, [this] { OnBtnExpandGridClicked(); });
    const auto& columns = WellListColumns();
    for (int c = 0; c < 10; ++c)
    {
        const QString title = QString::fromLatin1(columns[std::size_t(c)].Title);
        listWellDetails->setHorizontalHeaderItem(c, new QTableWidgetItem(title));
        // At least as wide as its title in the header's font.
        const int titleWidth = listWellDetails->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 8;
        listWellDetails->setColumnWidth(c, std::max(columns[std::size_t(c)].Width, titleWidth));
    }
}

// checkedId is -1 when no choice is checked; that counts as 0, the order by row.
int TAKelvara::SortOrder() const
{
    return std::max(0, SortGroup->checkedId());
}

// Rebuilds WellRows and the table from it. A table row and the WellRows entry of the same index
// belong together, and OnListWellDetailsClicked relies on that to find the record. With reread
// set, the plate map and the menus are brought up to date as well.
void TAKelvara::FillWellDetails(bool reread)
{
    WellRows = WellDetailsRows(EnginePort(), mPlate, SortOrder(), reread);
    listWellDetails->setUpdatesEnabled(false);
    // Filling the table can change its selection. Unblocked, that would run
    // OnListWellDetailsClicked, which clears the selection on the plate and may load a data set.
    const QSignalBlocker blocker(listWellDetails);
    listWellDetails->clearContents();
    // An empty result still leaves one blank row. It has no entry in WellRows, and the selection
    // handler skips it.
    listWellDetails->setRowCount(std::max<int>(1, int(WellRows.size())));
    for (int r = 0; r < int(WellRows.size()); ++r)
    {
        const TWellRow& row = WellRows[std::size_t(r)];
        for (int c = 0; c < 10; ++c)
        {
            auto* item = new QTableWidgetItem(row.Cells[c]);
            item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                   : c <= 3 ? Qt::AlignCenter
                                            : Qt::AlignRight | Qt::AlignVCenter);
            const bool pendingType = c == 3 && MFIPending;
            // Concentrations are outdated once well settings have changed, but a row with "-" in
            // column 5 has none, so its columns 5 and 6 stay black.
            const bool staleConc = (c == 5 || c == 6) && WellSettingsChanged && row.Cells[5] != QStringLiteral("-");
            item->setForeground(pendingType || staleConc ? QColor(Qt::red) : QColor(Qt::black));
            listWellDetails->setItem(r, c, item);
        }
    }
    // The header is the grid's own: rows + 1 with it.
    const int width = WellListWidth(listWellDetails->width(), int(WellRows.size()) + 1);
    listWellDetails->resize(width, listWellDetails->height());
    listWellDetails->setUpdatesEnabled(true);
    listWellDetails->viewport()->update();
    if (reread)
    {
        // A reread may have changed the wells as well as the lists of standards and dilutions, so
        // the map and the menus follow it. A plain refill, such as a new sort order, skips both.
        RepaintPlateMap();
        BuildWellTypesMenu();
    }
    BtnExportStdCurveCSV->setEnabled(AnalysisMode && AnalysisFileOpen && !WellRows.empty());
}

void TAKelvara::OnRGWellListSortOrderChanged()
{
    FillWellDetails(false);
}

// Carries the rows selected in the list over to the plate, replacing the selection there, and
// opens the data set when exactly one row with a record is selected in analysis mode.
void TAKelvara::OnListWellDetailsClicked()
{
    if (ListRowGuard)
        return;
    mPlate.ClearWellSelection();
    mPlate.ClearTubeSelection();
    const QList<QTableWidgetSelectionRange> ranges = listWellDetails->selectedRanges();
    int selectedRows = 0;
    TWell* single = nullptr;
    for (const QTableWidgetSelectionRange& range : ranges)
        for (int r = range.topRow(); r <= range.bottomRow(); ++r)
        {
            // Rows without a record are counted too, so a record next to a blank row does not pass
            // for a single selection.
            ++selectedRows;
            if (r < 0 || r >= int(WellRows.size()) || !WellRows[std::size_t(r)].Record)
                continue;
            TWell* record = WellRows[std::size_t(r)].Record;
            record->Selected = true;
            if (record->Row == 0)
                mPlate.TubeItem(record->Column).Selected = true;
            single = record;
        }
    if (selectedRows == 1 && single && AnalysisMode && EngineHandle &&
        KelvaraCore().ZarvoKelvaraAssayEngine_GetDatasetForWell)
    {
        // Wells and tubes share one index range in the engine's calls, but the index is derived
        // differently; a Row of 0 marks a tube.
        const int index = single->Row == 0 ? TubeIndex(single->Column) : WellIndex(single->Row, single->Column);
        // A row of a well without data selects the well and loads nothing.
        if (KelvaraCore().ZarvoKelvaraAssayEngine_GetDatasetForWell(EngineHandle, index) >= 0)
            OpenWellDataset(index);
    }
    RepaintPlateMap();
}

// Toggles the list between its normal width and one that covers plot 2. No flag is kept: the
// list's own width tells the state, 240 as built and 270 or more when expanded.
void TAKelvara::OnBtnExpandGridClicked()
{
    if (listWellDetails->width() >= 270)
    {
        // The shift stored when expanding is used again rather than measured anew, so the group
        // and the list return exactly to where they were.
        const int shift = WellGridShift;
        gbWellList->setGeometry(gbWellList->x() + shift, gbWellList->y(), gbWellList->width() - shift, gbWellList->height());
        listWellDetails->resize(listWellDetails->width() - shift, listWellDetails->height());
        BtnExpandWellGrid->setText(QStringLiteral("Expand"));
        BtnExpandWellGrid->resize(BtnExpandWellGrid->width() - ExpandButtonGrowth, BtnExpandWellGrid->height());
        Plots[2].GroupBox->show();
    }
    else
    {
        // The list takes plot 2's place (280 pixels where the plots stand as wide as their design), never
        // plot 1's, whose right edge and top tick it would cover.
        WellGridShift = std::clamp(gbWellList->x() - Plots[2].GroupBox->x(), 0, 280);
        // For a list at x 700 and plot 2 at 400 the distance of 300 is cut to 280. The group moves
        // left and grows by the same amount, so its right edge stays in place.
        const int shift = WellGridShift;
        Plots[2].GroupBox->hide();
        gbWellList->raise();
        gbWellList->setGeometry(gbWellList->x() - shift, gbWellList->y(), gbWellList->width() + shift, gbWellList->height());
        listWellDetails->resize(listWellDetails->width() + shift, listWellDetails->height());
        // The caption has to change first, because sizeHint below measures the button with its new
        // text.
        BtnExpandWellGrid->setText(QStringLiteral("Show Plot 2"));
        // The longer caption needs a wider button; the group grew by more than it takes.
        ExpandButtonGrowth = std::max(0, BtnExpandWellGrid->sizeHint().width() - BtnExpandWellGrid->width());
        BtnExpandWellGrid->resize(BtnExpandWellGrid->width() + ExpandButtonGrowth, BtnExpandWellGrid->height());
        // The list group was raised over its neighbours above; raising the map after it keeps the
        // map in front wherever the two overlap.
        gbPlateMap->raise();
    }
}
