/*
 * Shows one plot's markers in a grid and applies renames, heights, colours, removals and moves to
 * or from the global region list when the user accepts. ShowMarkerList sets the plot and fills the
 * grid; row r stands for Markers[r - 1], and deleted markers keep their row so that this pairing
 * holds. The buttons and the menu merely write a word into the status column, which Commit later
 * carries out. Renames come first in Commit, because the later engine calls find each marker by
 * its new name. Gates altered on the way are handed to the gate list panel for viewing.
 */
#include "TMarkerListPanel.h"
#include "TAEightPlotFormShared.h"

#include "TAEightPlotForm.h"
#include "TEightPlotMarkers.h"
#include "TGateListPanel.h"

#include "app/TZarvoCore.h"
#include "dialogs/TAGateError.h"
#include "app/TAZarvoMsg.h"
#include "plot/KrelAxes32.h"
#include "plot/KrelCursors32.h"
#include "plot/KrelSysteme32.h"
#include "vcl/TVclFormat.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <set>

using namespace EightPlot;
using EightPlotForm::Core;

namespace
{
// Indexed by the type number the engine returns, 1 to 4. "QuadStat" is also compared as text
// throughout this code, so the spelling must stay the same in both places.
const char* const kTypeTexts[5] = {"", "Rectangular", "QuadStat", "Elliptical", "Octagonal"};
} // namespace

// Builds the grid, the buttons, the context menu and the frame for the four QuadStat colours. Of
// the nine columns, 0 to 4 are shown and 5 to 8 hold those four colours out of sight.
TMarkerListPanel::TMarkerListPanel(TAEightPlotForm& form) : TToolPanel(form, QStringLiteral("PMarkerList"), QSize(510, 305))
{
    Header->setObjectName(QStringLiteral("LbMarkerListHeader"));
    gridMarkerList = new QTableWidget(2, 9, this);
    gridMarkerList->setObjectName(QStringLiteral("gridMarkerList"));
    gridMarkerList->setGeometry(8, 26, 494, 170);
    gridMarkerList->horizontalHeader()->hide();
    gridMarkerList->verticalHeader()->hide();
    gridMarkerList->verticalHeader()->setDefaultSectionSize(20);
    gridMarkerList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Fits SelectedRows, which takes everything between the first and the last selected row.
    gridMarkerList->setSelectionMode(QAbstractItemView::ContiguousSelection);
    gridMarkerList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                    QAbstractItemView::EditKeyPressed);
    // The guard keeps SetCell's own writes from being normalised again.
    connect(gridMarkerList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!mFilling)
            Normalise(item->row(), item->column());
    });
    // A QuadStat has four colours, which one cell cannot edit, so a click on its colour opens the
    // frame instead.
    connect(gridMarkerList, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == 4 && row > 0 && Cell(row, 3) == QLatin1String("QuadStat"))
            OpenQuadStatColors(row);
    });
    cbAllowOverlap = new QCheckBox(QStringLiteral("Allow Overlapping Markers"), this);
    cbAllowOverlap->setObjectName(QStringLiteral("cbAllowOverlap"));
    cbAllowOverlap->setGeometry(8, 204, 200, 20);
    auto button = [this](const QString& text, const QString& hint, int x, int y, int w) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(hint);
        b->setGeometry(x, y, w, 26);
        return b;
    };
    BtnAddToGlobal = button(QStringLiteral("Add to Global Region List"), QStringLiteral("Add marker to global region list"), 8, 232, 170);
    BtnRemove = button(QStringLiteral("Remove"), QStringLiteral("Remove selected marker from the list."), 186, 232, 80);
    BtnDemote = button(QStringLiteral("Demote to Local Marker"), QStringLiteral("Demote the global region to local marker"), 274, 232, 160);
    BtnOK = button(QStringLiteral("OK"), QStringLiteral("Commit all the above changes and close"), 330, 270, 80);
    BtnCancel = button(QStringLiteral("Cancel"), QStringLiteral("Close without saving"), 420, 270, 80);
    BtnOK->setObjectName(QStringLiteral("BtnMarkerListOK"));
    BtnAddToGlobal->setObjectName(QStringLiteral("BtnAddToGlobalList"));
    BtnRemove->setObjectName(QStringLiteral("BtnRemoveMarker"));
    BtnDemote->setObjectName(QStringLiteral("BtnDemoteToLocalMarker"));
    BtnCancel->setObjectName(QStringLiteral("BtnMarkerListCancel"));
    connect(BtnAddToGlobal, &QPushButton::clicked, this, [this] { OnBtnAddToGlobalListClicked(); });
    connect(BtnRemove, &QPushButton::clicked, this, [this] { OnBtnRemoveMarkerClicked(); });
    connect(BtnDemote, &QPushButton::clicked, this, [this] { OnBtnDemoteToLocalMarkerClicked(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { Commit(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    pmMarkerListMenu = new QMenu(this);
    pmMarkerListMenu->setObjectName(QStringLiteral("pmMarkerListMenu"));
    connect(pmMarkerListMenu->addAction(QStringLiteral("Remove")), &QAction::triggered, this, [this] { OnBtnRemoveMarkerClicked(); });
    connect(pmMarkerListMenu->addAction(QStringLiteral("Add to Global List")), &QAction::triggered, this,
            [this] { OnBtnAddToGlobalListClicked(); });
    connect(pmMarkerListMenu->addAction(QStringLiteral("Demote to Local Marker")), &QAction::triggered, this,
            [this] { OnBtnDemoteToLocalMarkerClicked(); });
    connect(pmMarkerListMenu->addAction(QStringLiteral("Reset")), &QAction::triggered, this, [this] { Reset(); });
    gridMarkerList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the viewport's coordinates, not the grid's, so it is mapped from
    // there.
    connect(gridMarkerList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmMarkerListMenu->popup(gridMarkerList->viewport()->mapToGlobal(at)); });
    PQuadStatColors = new QFrame(this);
    PQuadStatColors->setObjectName(QStringLiteral("PQuadStatColors"));
    PQuadStatColors->setFrameShape(QFrame::Panel);
    PQuadStatColors->setAutoFillBackground(true);
    PQuadStatColors->setGeometry(250, 60, 220, 150);
    auto* title = new QLabel(QStringLiteral("QuadStat Colors"), PQuadStatColors);
    title->setGeometry(6, 4, 150, 16);
    // The order is that of the hidden columns: name q belongs to column 5 + q, so LowerRight is
    // column 6.
    const char* const names[4] = {"LowerLeft", "LowerRight", "UpperLeft", "UpperRight"};
    for (int q = 0; q < 4; ++q)
    {
        auto* label = new QLabel(QLatin1String(names[q]), PQuadStatColors);
        label->setGeometry(6, 28 + q * 28, 80, 22);
        QuadColourEdits[size_t(q)] = new QLineEdit(PQuadStatColors);
        QuadColourEdits[size_t(q)]->setObjectName(QLatin1String(names[q]));
        QuadColourEdits[size_t(q)]->setGeometry(90, 28 + q * 28, 120, 22);
    }
    auto* close = new QPushButton(QStringLiteral("X"), PQuadStatColors);
    close->setGeometry(196, 2, 20, 18);
    connect(close, &QPushButton::clicked, this, [this] { OnBtnQSColorCloseClicked(); });
    PQuadStatColors->hide();
}

// A cell without an item reads as empty text.
QString TMarkerListPanel::Cell(int row, int column) const
{
    const QTableWidgetItem* item = gridMarkerList->item(row, column);
    return item ? item->text() : QString();
}

// Writes the text, keeps it under Qt::UserRole for Normalise and sets this one cell's flags. They
// depend on mPlot and on columns 0 and 3 of the row, so the plot, the status and the type have to
// be in place before the colour is written.
void TMarkerListPanel::SetCell(int row, int column, const QString& text)
{
    // Put back at the end, so that the guard stays on when the caller is still filling the grid.
    const bool filling = mFilling;
    mFilling = true;
    QTableWidgetItem* item = gridMarkerList->item(row, column);
    if (!item)
    {
        item = new QTableWidgetItem;
        gridMarkerList->setItem(row, column, item);
    }
    item->setText(text);
    item->setData(Qt::UserRole, text);
    const QString status = Cell(row, 0);
    const bool locked = row == 0 || status == QLatin1String("Deleted") || status == QLatin1String("Remove");
    const bool histogram = mForm.Plots[mPlot].IsHistogram;
    // The name can be edited in both kinds of plot. Column 3 is a height in a histogram but a
    // fixed type in a dot plot, and a QuadStat's colour goes through its own frame.
    const bool editable = !locked && (column == 2 || (column == 3 && histogram) ||
                                      (column == 4 && Cell(row, 3) != QLatin1String("QuadStat")));
    // A locked cell below the headings cannot be selected either.
    item->setFlags(Qt::ItemIsEnabled | (locked && row > 0 ? Qt::ItemFlags() : Qt::ItemIsSelectable) |
                   (editable ? Qt::ItemIsEditable : Qt::ItemFlags()));
    if (row == 0 || column == 0)
    {
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        item->setForeground(QColor(0, 128, 0));
    }
    mFilling = filling;
}

// Cleans an edited text: names are trimmed, heights kept within 10 to 100, colours put into
// standard form. A height of 5 becomes 10 and 250 becomes 100; "abc" brings back the last accepted
// value.
void TMarkerListPanel::Normalise(int row, int column)
{
    QTableWidgetItem* item = gridMarkerList->item(row, column);
    if (!item)
        return;
    QString text = item->text().trimmed();
    if (column == 3)
    {
        bool ok = false;
        const int height = text.toInt(&ok);
        text = ok ? QString::number(std::clamp(height, 10, 100)) : item->data(Qt::UserRole).toString();
    }
    else if (column == 4)
    {
        Vcl::TColor c = 0;
        text = Vcl::StringToColor(text, c) ? Vcl::ColorToString(c) : item->data(Qt::UserRole).toString();
    }
    SetCell(row, column, text);
}

// Plots are numbered from 1 here and from 0 in the engine. mPlot is set before the grid is filled
// because SetCell reads it.
void TMarkerListPanel::ShowMarkerList(int n)
{
    if (n < 1 || n > kPlotCount)
        return;
    mPlot = n;
    const TPlotStructure& p = mForm.Plots[n];
    // Zero width hides columns 5 to 8 while their texts stay readable through Cell.
    const int widths[9] = {65, 45, 110, 100, 140, 0, 0, 0, 0};
    for (int c = 0; c < 9; ++c)
        gridMarkerList->setColumnWidth(c, widths[c]);
    Header->setText(QStringLiteral("Plot %1 - %2: Marker List").arg(n).arg(p.IsHistogram ? QStringLiteral("Histogram")
                                                                                          : QStringLiteral("DotPlot")));
    cbAllowOverlap->setVisible(p.IsHistogram);
    FillMarkerList(n);
    OpenBesidePlot(n);
}

// Reads the markers afresh from the plot and the engine, which discards statuses and edits left
// from an earlier opening.
void TMarkerListPanel::FillMarkerList(int n)
{
    const ZarvoHandle engine = mForm.EngineHandle;
    ZarvoCoreTable::Functions& core = Core();
    const TPlotStructure& p = mForm.Plots[n];
    mFilling = true;
    PQuadStatColors->hide();
    gridMarkerList->setEnabled(true);
    gridMarkerList->clearContents();
    // MarkerCount includes the deleted markers, so each keeps a row.
    gridMarkerList->setRowCount(p.MarkerCount + 1);
    // Grows with the rows up to eight: 3 markers give 4 * 21 + 3 = 87 pixels, 7 or more give 171,
    // and the rest scrolls.
    gridMarkerList->setFixedHeight(std::min(p.MarkerCount + 1, 8) * (20 + 1) + 3);
    // From 8 markers on the grid scrolls, and the shown columns shrink from 460 to 437 pixels to
    // leave room for the bar.
    if (p.MarkerCount > 7)
    {
        gridMarkerList->setColumnWidth(1, 35);
        gridMarkerList->setColumnWidth(2, 102);
        gridMarkerList->setColumnWidth(3, 95);
    }
    const QStringList headers{QStringLiteral("Status"), QStringLiteral("M#"), QStringLiteral("Marker Name"),
                              p.IsHistogram ? QStringLiteral("Y Pos (%)") : QStringLiteral("Marker Type"),
                              QStringLiteral("Color")};
    // value returns an empty text past the end of the list, which covers columns 5 to 8.
    for (int c = 0; c < 9; ++c)
        SetCell(0, c, headers.value(c));
    for (int r = 1; r <= p.MarkerCount; ++r)
    {
        const QString& name = p.Markers[size_t(r - 1)];
        // An empty name marks a deleted marker. Its number stays taken, so M3 is still M3 after M2
        // is gone.
        if (name.isEmpty())
        {
            SetCell(r, 0, QStringLiteral("Deleted"));
            SetCell(r, 1, QStringLiteral("  M%1").arg(r));
            for (int c = 2; c < 9; ++c)
                SetCell(r, c, QString());
            continue;
        }
        const QByteArray key = name.toLatin1();
        // Status first, as the flags of the row's other cells follow from it. A local marker has
        // an empty status.
        SetCell(r, 0, engine && core.ZarvoAssayEngine_IsMarkerGlobal(engine, n - 1, key.constData()) ? QStringLiteral("Global")
                                                                                                     : QString());
        SetCell(r, 1, QStringLiteral("  M%1").arg(r));
        SetCell(r, 2, name);
        if (p.IsHistogram)
        {
            int32_t height = 0;
            if (engine)
                core.ZarvoAssayEngine_GetHistogramMarkerYPos(engine, n - 1, key.constData(), &height);
            SetCell(r, 3, QString::number(height));
        }
        else
        {
            // The type is asked by index, unlike the other values, which go by name. A number
            // outside 1 to 4 is shown as empty text.
            const int type = engine ? core.ZarvoAssayEngine_GetDotplotMarkerType(engine, n - 1, r - 1) : 0;
            SetCell(r, 3, type >= 1 && type <= 4 ? QLatin1String(kTypeTexts[type]) : QString());
        }
        // Column 3 must be filled by now. In a histogram it holds a number, so this branch is for
        // dot plots.
        if (Cell(r, 3) == QLatin1String("QuadStat"))
        {
            int32_t c[4] = {};
            if (engine)
                core.ZarvoAssayEngine_GetQuadstatMarkerColor(engine, n - 1, key.constData(), &c[0], &c[1], &c[2], &c[3]);
            for (int q = 0; q < 4; ++q)
                SetCell(r, 5 + q, Vcl::ColorToString(c[q]));
            // The visible cell shows the first of the four colours, the lower left one.
            SetCell(r, 4, Vcl::ColorToString(c[0]));
        }
        else
        {
            int32_t c = 0;
            if (engine)
                core.ZarvoAssayEngine_GetMarkerColor(engine, n - 1, key.constData(), &c);
            SetCell(r, 4, Vcl::ColorToString(c));
            for (int q = 0; q < 4; ++q)
                SetCell(r, 5 + q, QString());
        }
    }
    if (p.IsHistogram && engine)
        cbAllowOverlap->setChecked(core.ZarvoAssayEngine_CanHistoMarkersOverlap(engine, n - 1));
    mFilling = false;
}

// Gives the rows a button acts on, in ascending order and without duplicates. With rows 2 and 5
// selected the result is 2, 3, 4 and 5, less any that are "Deleted".
std::vector<int> TMarkerListPanel::SelectedRows() const
{
    std::set<int> rows;
    for (const QTableWidgetItem* item : gridMarkerList->selectedItems())
        if (item->row() > 0)
            rows.insert(item->row());
    // With nothing selected, the current row serves, unless it is the heading row.
    if (rows.empty() && gridMarkerList->currentRow() > 0)
        rows.insert(gridMarkerList->currentRow());
    if (rows.empty())
        return {};
    std::vector<int> v;
    for (int r = *rows.begin(); r <= *rows.rbegin(); ++r)
        if (Cell(r, 0) != QLatin1String("Deleted"))
            v.push_back(r);
    return v;
}

// Sets the status alone; the marker stays on the plot until Commit.
void TMarkerListPanel::OnBtnRemoveMarkerClicked()
{
    for (int r : SelectedRows())
        SetCell(r, 0, QStringLiteral("Remove"));
}

// A request that Commit passes to the engine later. QuadStat rows are refused with a message each,
// and the remaining rows still go through.
void TMarkerListPanel::OnBtnAddToGlobalListClicked()
{
    for (int r : SelectedRows())
    {
        if (Cell(r, 3) == QLatin1String("QuadStat"))
        {
            TAZarvoMsg message(&mForm);
            message.ShowMsg(QStringLiteral("QuadStat marker cannot be added to global region list"));
            continue;
        }
        SetCell(r, 0, QStringLiteral("Global"));
    }
}

// Applies to rows shown as "Global" and to those set to "Remove" whose marker the engine has as
// global; a local marker keeps its status.
void TMarkerListPanel::OnBtnDemoteToLocalMarkerClicked()
{
    const ZarvoHandle engine = mForm.EngineHandle;
    for (int r : SelectedRows())
    {
        const QString status = Cell(r, 0);
        // Taken from the plot, not from the cell, which may hold a new name the engine has not
        // been given yet.
        const QString name = mForm.Plots[mPlot].Markers[size_t(r - 1)];
        if (status == QLatin1String("Global") ||
            (status == QLatin1String("Remove") && engine &&
             Core().ZarvoAssayEngine_IsMarkerGlobal(engine, mPlot - 1, name.toLatin1().constData())))
            SetCell(r, 0, QStringLiteral("Demote"));
    }
}

// Copies the hidden colours into the edits and blocks the grid, "OK" and "Cancel" until the frame
// is closed, so that the row being edited cannot change underneath.
void TMarkerListPanel::OpenQuadStatColors(int row)
{
    mQuadRow = row;
    for (int q = 0; q < 4; ++q)
        QuadColourEdits[size_t(q)]->setText(Cell(row, 5 + q));
    gridMarkerList->setEnabled(false);
    BtnAddToGlobal->setEnabled(false);
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
    PQuadStatColors->raise();
    PQuadStatColors->show();
}

// Stores the four colours in the grid, not yet in the engine. A text that is no colour leaves the
// earlier one in place.
void TMarkerListPanel::OnBtnQSColorCloseClicked()
{
    gridMarkerList->setEnabled(true);
    BtnAddToGlobal->setEnabled(true);
    BtnOK->setEnabled(true);
    BtnCancel->setEnabled(true);
    if (mQuadRow > 0)
    {
        for (int q = 0; q < 4; ++q)
        {
            Vcl::TColor c = 0;
            if (Vcl::StringToColor(QuadColourEdits[size_t(q)]->text().trimmed(), c))
                SetCell(mQuadRow, 5 + q, Vcl::ColorToString(c));
        }
        // The visible cell follows column 5, the lower left colour.
        SetCell(mQuadRow, 4, Cell(mQuadRow, 5));
    }
    // -1 means no row, so a further close writes nothing.
    mQuadRow = -1;
    PQuadStatColors->hide();
}

// Runs in a fixed order: names, heights and colours, demotions and removals, promotions, overlap,
// redrawing. Each step finds a marker by the name in p.Markers, which the first step has brought
// up to date.
void TMarkerListPanel::Commit()
{
    const ZarvoHandle engine = mForm.EngineHandle;
    // "OK" is disabled while the QuadStat frame is open, and testing it here stops a Commit that
    // does not come from the button too.
    if (!engine || !BtnOK->isEnabled())
        return;
    ZarvoCoreTable::Functions& core = Core();
    const int n = mPlot;
    TPlotStructure& p = mForm.Plots[n];
    // This plot's own bit in the masks: plot 3 gives 4.
    const uint16_t own = uint16_t(1u << (n - 1));
    mForm.SetBusy(true);
    const int rows = gridMarkerList->rowCount();
    // Names.
    for (int r = 1; r < rows && r - 1 < int(p.Markers.size()); ++r)
    {
        if (Cell(r, 0) == QLatin1String("Deleted"))
            continue;
        // Stays the same through the retries below, since the engine keeps this name until a
        // rename is accepted.
        const QString old = p.Markers[size_t(r - 1)];
        for (;;)
        {
            const QString wanted = Cell(r, 2).trimmed();
            // An empty or unchanged name needs no call.
            if (wanted.isEmpty() || wanted == old)
                break;
            const int32_t status =
                core.ZarvoAssayEngine_SetMarkerName(engine, n - 1, old.toLatin1().constData(), wanted.toLatin1().constData());
            if (status == 0)
                break;
            TAGateError dialog(&mForm);
            const QString message =
                status == 6 ? QStringLiteral("Marker name is not valid. Please update the marker name (ref. restrictions below):")
                            : QStringLiteral("Duplicate marker name - Please use a unique name for the marker:");
            if (dialog.ShowGateError(message, wanted, QString(), true, false, true, status == 6) != 1)
            {
                // Giving up restores the old name, which the lines after the loop then store
                // again.
                SetCell(r, 2, old);
                break;
            }
            SetCell(r, 2, dialog.GetGateName().trimmed());
        }
        const QString now = Cell(r, 2).trimmed();
        // From here on the plot and the engine agree on the name. An emptied cell leaves the old
        // one.
        if (!now.isEmpty())
            p.Markers[size_t(r - 1)] = now;
    }
    // Bar heights and colours.
    const double yUpper = double(p.AxeY->GetMaxValue());
    for (int r = 1; r < rows; ++r)
    {
        const QString status = Cell(r, 0);
        if (status == QLatin1String("Remove") || status == QLatin1String("Deleted"))
            continue;
        // Read after the renames, so this is the marker's present name.
        const QByteArray key = p.Markers[size_t(r - 1)].toLatin1();
        TPlotCursors& slot = p.MarkerSlots[size_t(r - 1)];
        if (p.IsHistogram)
        {
            int32_t height = 0;
            core.ZarvoAssayEngine_GetHistogramMarkerYPos(engine, n - 1, key.constData(), &height);
            const int wanted = Cell(r, 3).toInt();
            if (wanted != height)
            {
                core.ZarvoAssayEngine_SetHistogramMarkerYPos(engine, n - 1, key.constData(), wanted);
                // The height is a percentage of the Y axis: 40 on an axis up to 200 puts the bar
                // at 80. The cast gives null for an empty slot or another kind of cursor, and the
                // move is then left out.
                if (auto* c = dynamic_cast<TKrelLineCursorEx*>(slot.Cursor.get()))
                    c->SetPosY(yUpper * wanted / 100);
            }
        }
        if (Cell(r, 3) == QLatin1String("QuadStat"))
        {
            Vcl::TColor c[4] = {};
            for (int q = 0; q < 4; ++q)
                Vcl::StringToColor(Cell(r, 5 + q), c[q]);
            // All four colours are sent together, whether or not one was changed; the cursor on
            // the plot takes the first.
            core.ZarvoAssayEngine_SetQuadstatMarkerColor(engine, n - 1, key.constData(), c[0], c[1], c[2], c[3]);
            if (slot.Cursor)
                slot.Cursor->Color = c[0];
        }
        else
        {
            Vcl::TColor c = 0;
            if (Vcl::StringToColor(Cell(r, 4), c))
            {
                core.ZarvoAssayEngine_SetMarkerColor(engine, n - 1, key.constData(), c);
                if (slot.Cursor)
                    slot.Cursor->Color = c;
                // Where the slot has a second cursor, it gets the same colour as the first.
                if (slot.Corner2)
                    slot.Corner2->Color = c;
            }
        }
    }
    // One redraw after the loop shows all the moved and recoloured cursors.
    p.BasePlot->RedrawAll();
    // Demotions and removals.
    uint16_t mask = 0;
    // One bit per gate whose definition changed, in the form ShowGateList expects.
    uint32_t gates = 0;
    for (int r = 1; r < rows; ++r)
    {
        const QString status = Cell(r, 0);
        const QByteArray key = p.Markers[size_t(r - 1)].toLatin1();
        uint16_t m = 0;
        uint32_t g = 0;
        if (status == QLatin1String("Demote"))
        {
            // The engine is asked first because "Demote" can also come from a row that was set to
            // "Global" in the grid and not committed. The plot's own bit is added to those the
            // call returns.
            if (core.ZarvoAssayEngine_IsMarkerGlobal(engine, n - 1, key.constData()) &&
                core.ZarvoAssayEngine_RemoveMarkerFromRegionList(engine, n - 1, key.constData(), &m, &g) == 0)
            {
                mask |= m | own;
                gates |= g;
            }
        }
        else if (status == QLatin1String("Remove"))
        {
            core.ZarvoAssayEngine_RemoveMarkerFromPlot(engine, n - 1, key.constData(), &m, &g);
            mask |= m;
            gates |= g;
            // The slot is emptied and the name cleared, but neither is erased, so the markers
            // after it keep their index and row r still means Markers[r - 1].
            p.MarkerSlots[size_t(r - 1)] = TPlotCursors{};
            p.Markers[size_t(r - 1)].clear();
        }
    }
    // Promotions, at most 16 global regions.
    for (int r = 1; r < rows; ++r)
    {
        if (Cell(r, 0) != QLatin1String("Global"))
            continue;
        const QByteArray key = p.Markers[size_t(r - 1)].toLatin1();
        // A marker that is global already is not added again. A refusal is taken as a full list
        // and ends the loop.
        if (!core.ZarvoAssayEngine_IsMarkerGlobal(engine, n - 1, key.constData()) &&
            core.ZarvoAssayEngine_AddPlotMarkerToRegionList(engine, n - 1, key.constData()) != 0)
        {
            // Clears the status in the grid alone; the next opening reads it from the engine
            // again.
            for (int k = r; k < rows; ++k)
                if (Cell(k, 0) == QLatin1String("Global"))
                    SetCell(k, 0, QString());
            TAZarvoMsg message(&mForm);
            message.ShowMsg(QStringLiteral("More than 16 global regions are not allowed. Request to add more than 16 "
                                           "markers to the global list will be ignored."));
            break;
        }
    }
    if (p.IsHistogram)
    {
        core.ZarvoAssayEngine_AllowHistoMarkersToOverlap(engine, n - 1, cbAllowOverlap->isChecked());
        // Without overlap the bars have to be arranged. One call is enough, starting from the
        // first marker not deleted: if M1 is gone and M2 exists, it is made with 2.
        if (!cbAllowOverlap->isChecked())
            for (int s = 0; s < p.MarkerCount; ++s)
                if (!p.Markers[size_t(s)].isEmpty())
                {
                    mask |= mForm.AlignHistogramMarkers(n, s + 1);
                    break;
                }
    }
    // If no other plot is affected, drawing this one and its results is enough; otherwise the
    // plots in the mask are refreshed together.
    if (mask != 0 && mask != own)
        mForm.RefreshPlotsByMask(mask);
    else
    {
        mForm.DrawEvents(1, n);
        mForm.UpdateResultsBox(n, -1);
    }
    ClosePanel();
    mForm.SetBusy(false);
    // Old red marks no longer apply after these changes; ShowGateList below sets the new ones. The
    // panel may not exist yet.
    if (mForm.GateListPanel)
        mForm.GateListPanel->ModifiedGates = 0;
    // Asked once this panel is closed and the busy state is off, as the answer "Yes", 1, opens the
    // gate list.
    if (gates != 0)
    {
        TAZarvoMsg question(&mForm);
        if (question.ShowMsg(QStringLiteral("Some gate definitions have been altered due to deletion/demotion of global "
                                            "marker(s).\r\nDo you want to review the modified gate definitions?"),
                             QStringLiteral("Yes"), true, QStringLiteral("No")) == 1)
            mForm.ShowGateList(gates);
    }
}

// Makes no engine call: statuses and edits remain in the grid until FillMarkerList overwrites them
// at the next opening.
void TMarkerListPanel::Cancel()
{
    PQuadStatColors->hide();
    ClosePanel();
}
