/*
 * Lists the engine's gates in an editable grid and sends the edits to the engine when the user
 * accepts them. ShowGateList fills the grid through FillGateList, where row r stands for engine
 * gate r - 1 and row 0 holds the headings. Column 0 carries the row's state: empty for a gate of
 * the engine, "*" for a new one, "Del" and "*Del" for the same two marked for deletion. Typed text
 * passes through Normalise, and mFilling keeps the program's own writes out of that path. Commit
 * then reads the states and works in three passes: change, add, remove.
 */
#include "TGateListPanel.h"
#include "TAEightPlotFormShared.h"

#include "TAEightPlotForm.h"
#include "TEightPlotMarkers.h"

#include "app/TZarvoCore.h"
#include "dialogs/TAGateError.h"
#include "app/TAZarvoMsg.h"
#include "vcl/TVclFormat.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>

using namespace EightPlot;
using EightPlotForm::Core;

namespace
{
// "Del" is a gate the engine knows, "*Del" a new row it was not told about; both lock the row
// against editing.
bool Marked(const QString& state) { return state == QLatin1String("Del") || state == QLatin1String("*Del"); }

// Draws the headings and the state column as raised buttons, the colour column as text with a
// swatch, and the rows set in ModifiedGates in bold red. It reads the mask at paint time, so the
// mask has to be set before the grid is shown.
class TGateCellDelegate : public QStyledItemDelegate
{
public:
    // The grid becomes the parent and deletes the delegate with itself; the grid is in turn a
    // child of the panel, so the reference stays valid while cells are painted.
    TGateCellDelegate(TGateListPanel& panel) : QStyledItemDelegate(panel.gridGateList), mPanel(panel) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Bit r - 1 belongs to row r: a mask of 4 marks row 3. Row 0 is tested first, since it
        // would give a negative shift.
        const bool modified = index.row() > 0 && (mPanel.ModifiedGates >> (index.row() - 1) & 1u);
        QStyleOptionViewItem o(option);
        if (index.row() == 0 || index.column() == 0)
        {
            painter->fillRect(option.rect, modified && index.column() == 0 ? QColor(Qt::red) : option.palette.button().color());
            painter->setPen(Qt::white);
            // White along the top and left, black along the bottom and right, makes the cell look
            // raised.
            painter->drawLine(option.rect.topLeft(), option.rect.topRight());
            painter->drawLine(option.rect.topLeft(), option.rect.bottomLeft());
            painter->setPen(Qt::black);
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            QFont f = o.font;
            f.setBold(true);
            painter->setFont(f);
            painter->setPen(QColor(0, 128, 0));
            painter->drawText(option.rect, Qt::AlignCenter, index.data().toString());
            return;
        }
        if (index.column() == 3)
        {
            // The prefix is dropped for display alone: "clRed" is drawn as "Red" while the item
            // keeps the full text, which the conversion below and Commit need.
            const QString text = index.data().toString();
            QString shown = text;
            if (shown.startsWith(QLatin1String("cl")))
                shown = shown.mid(2);
            else if (shown.startsWith(QLatin1Char('$')))
                shown = shown.mid(1);
            painter->drawText(option.rect.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
            Vcl::TColor c = 0;
            if (Vcl::StringToColor(text, c))
            {
                // The swatch fills the right half of the cell, inset by one pixel; a text that is
                // no colour gets none.
                QRect swatch = option.rect;
                swatch.setLeft(option.rect.left() + option.rect.width() / 2);
                painter->fillRect(swatch.adjusted(1, 1, -1, -1), Vcl::ToQColor(c));
            }
            return;
        }
        if (modified)
        {
            QFont f = o.font;
            f.setBold(true);
            painter->setFont(f);
            painter->setPen(Qt::red);
            painter->drawText(option.rect.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
            return;
        }
        // Name and definition cells of unmodified gates end here, with Qt's usual drawing
        // including the selection.
        QStyledItemDelegate::paint(painter, o, index);
    }

private:
    TGateListPanel& mPanel;
};
} // namespace

// Builds the widgets and connects them. The grid starts with two rows, the headings and one gate,
// the same minimum that ClearGrid and FillGateList keep.
TGateListPanel::TGateListPanel(TAEightPlotForm& form) : TToolPanel(form, QStringLiteral("PGateList"), QSize(745, 313))
{
    Header->setText(QStringLiteral("Gates"));
    gridGateList = new QTableWidget(2, 4, this);
    gridGateList->setObjectName(QStringLiteral("gridGateList"));
    gridGateList->setGeometry(8, 26, 500, 240);
    gridGateList->horizontalHeader()->hide();
    gridGateList->verticalHeader()->hide();
    // ShowGateList divides the viewport's height by this same 20 to count the visible rows, so the
    // two must change together.
    gridGateList->verticalHeader()->setDefaultSectionSize(20);
    gridGateList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridGateList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gridGateList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                  QAbstractItemView::EditKeyPressed);
    gridGateList->setItemDelegate(new TGateCellDelegate(*this));
    // Lets eventFilter see the Tab key before the grid acts on it.
    gridGateList->installEventFilter(this);
    // itemChanged is raised by setText as well as by the editor. Without the test, the write at
    // the end of Normalise would call Normalise again.
    connect(gridGateList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!mFilling)
            Normalise(item->row(), item->column());
    });
    regionListBox = new QTreeWidget(this);
    regionListBox->setObjectName(QStringLiteral("regionListBox"));
    regionListBox->setGeometry(516, 26, 221, 240);
    regionListBox->setColumnCount(3);
    regionListBox->setHeaderLabels({QStringLiteral("R#"), QStringLiteral("P#"), QStringLiteral("Region Name")});
    regionListBox->setRootIsDecorated(false);
    regionListBox->setColumnWidth(0, 35);
    regionListBox->setColumnWidth(1, 35);
    auto button = [this](const QString& text, const QString& hint, int x) {
        auto* b = new QPushButton(text, this);
        b->setToolTip(hint);
        b->setGeometry(x, 278, 100, 26);
        return b;
    };
    BtnAddGate = button(QStringLiteral("Add New Gate"), QStringLiteral("Add New Gate"), 8);
    BtnDeleteGate = button(QStringLiteral("Delete"), QStringLiteral("Delete selected gates"), 116);
    BtnOK = button(QStringLiteral("OK"), QStringLiteral("Commit all the changes"), 529);
    BtnCancel = button(QStringLiteral("Cancel"), QStringLiteral("Close"), 637);
    BtnOK->setObjectName(QStringLiteral("BtnGateListOK"));
    BtnCancel->setObjectName(QStringLiteral("BtnGateListCancel"));
    BtnAddGate->setObjectName(QStringLiteral("BtnAddGate"));
    BtnDeleteGate->setObjectName(QStringLiteral("BtnDeleteGate"));
    connect(BtnAddGate, &QPushButton::clicked, this, [this] { OnBtnAddGateClicked(); });
    connect(BtnDeleteGate, &QPushButton::clicked, this, [this] { OnBtnDeleteGateclicked(); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { Commit(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

// A cell without an item, as after clearContents or a new row, reads as empty text, so callers
// need no null test.
QString TGateListPanel::Cell(int row, int column) const
{
    const QTableWidgetItem* item = gridGateList->item(row, column);
    return item ? item->text() : QString();
}

// Writes the text, keeps a copy under Qt::UserRole as the last accepted value for Normalise, and
// works out the flags anew. The flags depend on column 0 of the row, so a row's state is written
// before its other cells.
void TGateListPanel::SetCell(int row, int column, const QString& text)
{
    // The earlier value is put back at the end, not false: inside FillGateList the guard must stay
    // on after each cell.
    const bool filling = mFilling;
    mFilling = true;
    QTableWidgetItem* item = gridGateList->item(row, column);
    if (!item)
    {
        item = new QTableWidgetItem;
        // The table takes ownership of the item.
        gridGateList->setItem(row, column, item);
    }
    item->setText(text);
    item->setData(Qt::UserRole, text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (row > 0 && column > 0 && !Marked(Cell(row, 0)))
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    mFilling = filling;
}

// Reached from itemChanged after an edit. A definition typed as " r1 and r2 " ends up as "R1 AND
// R2".
void TGateListPanel::Normalise(int row, int column)
{
    // The editor's text written back: a definition trimmed and upper-cased, a name trimmed, a colour as
    // colour text (a text that is no colour keeps the previous one).
    QTableWidgetItem* item = gridGateList->item(row, column);
    if (!item || row < 1)
        return;
    QString text = item->text().trimmed();
    if (column == 2)
        text = text.toUpper();
    else if (column == 3)
    {
        Vcl::TColor c = 0;
        // The editor changes the display text but not Qt::UserRole, which therefore still holds
        // the colour from before the edit.
        text = Vcl::StringToColor(text, c) ? Vcl::ColorToString(c) : item->data(Qt::UserRole).toString();
    }
    SetCell(row, column, text);
}

// Drops the texts and states when the panel closes; the next ShowGateList reads everything from
// the engine again.
void TGateListPanel::ClearGrid()
{
    mFilling = true;
    gridGateList->clearContents();
    gridGateList->setRowCount(2);
    mFilling = false;
}

// Rebuilds both lists from the engine, which discards edits not yet committed. Without an engine
// there are no gates and no regions.
void TGateListPanel::FillGateList()
{
    const ZarvoHandle engine = mForm.EngineHandle;
    ZarvoCoreTable::Functions& core = Core();
    mFilling = true;
    gridGateList->clearContents();
    // A refused count (negative) is no gates.
    const int n = engine ? std::max(0, core.ZarvoAssayEngine_GetGateCount(engine)) : 0;
    // One row more than the gates, for the headings, and at least two: 5 gates give 6 rows, none
    // gives 2 for the placeholder below.
    gridGateList->setRowCount(std::max(n + 1, 2));
    SetCell(0, 1, QStringLiteral("Name"));
    SetCell(0, 2, QStringLiteral("Definition"));
    SetCell(0, 3, QStringLiteral("Color"));
    SetCell(0, 0, QString());
    for (int r = 1; r <= n; ++r)
    {
        // Room for 255 characters and a closing zero; zeroed first, so a call that writes nothing
        // leaves an empty text.
        char name[256] = {}, definition[256] = {};
        core.ZarvoAssayEngine_GetGateNameAndDef(engine, r - 1, name, 255, definition, 255);
        SetCell(r, 0, QString());
        SetCell(r, 1, QString::fromLatin1(name));
        SetCell(r, 2, QString::fromLatin1(definition));
        SetCell(r, 3, Vcl::ColorToString(core.ZarvoAssayEngine_GetGateColor(engine, name)));
    }
    if (n == 0)
    {
        // The placeholder counts as a new gate. Its definition is empty, so Commit adds nothing
        // unless the user types one.
        SetCell(1, 0, QStringLiteral("*"));
        SetCell(1, 1, QStringLiteral("Gate 1"));
        SetCell(1, 2, QString());
        SetCell(1, 3, QStringLiteral("clRed"));
    }
    BtnAddGate->setEnabled(n < kMaxGates);
    // With ten rows or more the columns take 25 + 145 + 210 + 95 = 475 pixels instead of 492,
    // leaving more of the 500 wide grid for a scroll bar.
    gridGateList->setColumnWidth(3, gridGateList->rowCount() > 9 ? 95 : 112);
    regionListBox->clear();
    const int regions = engine ? core.ZarvoAssayEngine_GetGlobalRegionCount(engine) : 0;
    for (int i = 0; i < regions; ++i)
    {
        char name[256] = {};
        QStringList line;
        // A nonzero result is shown as a deleted region. Its line stays in the list so that the
        // numbers keep matching: index 2 is R3 even when R2 is gone.
        if (core.ZarvoAssayEngine_GetGlobalRegionName(engine, i, name, 255) != 0)
            line = {QStringLiteral("R%1").arg(i + 1), QStringLiteral(" -"), QStringLiteral("(Deleted)")};
        else
            line = {QStringLiteral("R%1").arg(i + 1),
                    QString::number(core.ZarvoAssayEngine_GetPlotNumberForRegion(engine, i) + 1), QString::fromLatin1(name)};
        new QTreeWidgetItem(regionListBox, line);
    }
    mFilling = false;
}

// Takes one bit per gate whose definition was changed elsewhere, or 0 for a plain opening. The
// widths are set before FillGateList because that may narrow column 3 again.
void TGateListPanel::ShowGateList(uint32_t modified)
{
    ModifiedGates = modified;
    gridGateList->setColumnWidth(0, 25);
    gridGateList->setColumnWidth(1, 145);
    gridGateList->setColumnWidth(2, 210);
    gridGateList->setColumnWidth(3, 112);
    FillGateList();
    OpenCentred(135);
    gridGateList->scrollToTop();
    if (ModifiedGates != 0)
    {
        TAZarvoMsg message(&mForm);
        message.ShowMsg(QStringLiteral("Modified gate definitions have been marked in Red."));
        // Finds the lowest set bit; the loop ends because the mask is not zero. A mask of 24 gives
        // g = 3, which is row 4.
        int g = 0;
        while (!(ModifiedGates >> g & 1u))
            ++g;
        const int visible = gridGateList->viewport()->height() / 20;
        // A bit that has no row in the grid causes no scrolling.
        if (g >= visible && g + 1 < gridGateList->rowCount())
            gridGateList->scrollToItem(gridGateList->item(g + 1, 1), QAbstractItemView::PositionAtTop);
    }
}

// Adds a row to the grid alone; the engine learns of it in Commit. The row count includes the
// headings, so 33 rows are 32 gates, and rows marked for deletion count too.
void TGateListPanel::OnBtnAddGateClicked()
{
    if (gridGateList->rowCount() > kMaxGates)
        return;
    const int r = gridGateList->rowCount();
    gridGateList->setRowCount(r + 1);
    SetCell(r, 0, QStringLiteral("*"));
    auto taken = [this, r](const QString& name) {
        for (int k = 1; k < r; ++k)
            if (Cell(k, 1) == name)
                return true;
        return false;
    };
    // The new row's index is the number: with 3 gates present it is "Gate 4", and if that name is
    // in the grid already "Gate 4a", "Gate 4b" and so on up to "z".
    const QString base = QStringLiteral("Gate %1").arg(r);
    QString name = base;
    for (char16_t letter = u'a'; taken(name) && letter <= u'z'; ++letter)
        name = base + QChar(letter);
    SetCell(r, 1, name);
    SetCell(r, 2, QString());
    // Row 1 takes the first colour and row 4 the fourth; the remainder keeps the index within the
    // 40 entries.
    SetCell(r, 3, Vcl::ColorToString(GateColours()[size_t((r - 1) % 40)]));
    if (gridGateList->rowCount() > 9)
        gridGateList->setColumnWidth(3, 95);
    gridGateList->scrollToItem(gridGateList->item(r, 1));
    BtnAddGate->setEnabled(gridGateList->rowCount() <= kMaxGates);
    if (gridGateList->rowCount() == kMaxGates + 1)
    {
        TAZarvoMsg message(&mForm);
        message.ShowMsg(QStringLiteral("The Maximum allowable number of gates has been reached."));
    }
}

// Rows are marked, not taken out, so row r still matches engine gate r - 1 when Commit runs. A row
// already marked keeps its state.
void TGateListPanel::OnBtnDeleteGateclicked()
{
    for (QTableWidgetItem* item : gridGateList->selectedItems())
    {
        const int r = item->row();
        // selectedItems gives every selected cell of a row; taking the one in column 0 handles the
        // row once.
        if (r < 1 || item->column() != 0)
            continue;
        const QString state = Cell(r, 0);
        if (state.isEmpty())
            SetCell(r, 0, QStringLiteral("Del"));
        else if (state == QLatin1String("*"))
            SetCell(r, 0, QStringLiteral("*Del"));
        // Writing each text back makes SetCell derive the flags from the new state.
        for (int c = 1; c <= 3; ++c)
            SetCell(r, c, Cell(r, c)); // no longer editable
    }
    gridGateList->clearSelection();
}

// Goes through columns 1 to 3, then to the next row, and from the last row back to row 1: after
// row 2, column 3 comes row 3, column 1. The bound of rows * 3 steps ends the search when all rows
// are marked.
void TGateListPanel::TabToNextCell()
{
    const int rows = gridGateList->rowCount();
    int r = std::max(1, gridGateList->currentRow());
    int c = gridGateList->currentColumn();
    for (int step = 0; step < rows * 3; ++step)
    {
        if (++c > 3)
        {
            c = 1;
            r = r + 1 < rows ? r + 1 : 1;
        }
        if (!Marked(Cell(r, 0)))
        {
            gridGateList->setCurrentCell(r, c);
            gridGateList->editItem(gridGateList->item(r, c));
            return;
        }
    }
}

bool TGateListPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gridGateList && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab)
    {
        TabToNextCell();
        // True keeps the event from the grid, whose own Tab handling would move on as well.
        return true;
    }
    return TToolPanel::eventFilter(watched, event);
}

// Works through the rows three times: changes to existing gates, then additions, then removals.
// The first pass pairs row r with engine gate r - 1, so it has to come before the gate list
// changes. A refused text goes to the dialog and is tried again until it is accepted or the user
// gives up.
void TGateListPanel::Commit()
{
    // An open editor is written back first.
    if (QWidget* editor = QApplication::focusWidget(); editor && editor != gridGateList->viewport() &&
                                                        gridGateList->viewport()->isAncestorOf(editor))
        {
            // Both are protected slots of the view, hence the calls by name. commitData changes
            // the item, so Normalise has run before the rows are read below.
            QMetaObject::invokeMethod(gridGateList, "commitData", Q_ARG(QWidget*, editor));
            QMetaObject::invokeMethod(gridGateList, "closeEditor", Q_ARG(QWidget*, editor),
                                      Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
    const ZarvoHandle engine = mForm.EngineHandle;
    // Leaves before SetBusy(true), so the busy state is not left on.
    if (!engine)
        return;
    ZarvoCoreTable::Functions& core = Core();
    mForm.SetBusy(true);
    // One bit per plot to redraw, plot p at bit p - 1, gathered over all the passes and used once
    // at the end.
    uint16_t refresh = 0;
    bool changed = false;
    const int rows = gridGateList->rowCount();
    // Shows the refused row in the dialog and returns true if the user answered with a correction,
    // which is then in the grid for the next try. SetCell bypasses Normalise, so the trimming and
    // upper-casing are repeated here.
    auto ask = [this](const QString& message, int row, bool nameError, bool definitionError, bool nameOnly) {
        TAGateError dialog(&mForm);
        const int answer =
            dialog.ShowGateError(message, Cell(row, 1), Cell(row, 2), nameError, definitionError, nameOnly, nameError);
        if (answer == 1)
        {
            SetCell(row, 1, dialog.GetGateName().trimmed());
            SetCell(row, 2, dialog.GetGateDefinition().trimmed().toUpper());
        }
        return answer == 1;
    };
    const int existing = core.ZarvoAssayEngine_GetGateCount(engine);
    for (int r = 1; r < rows; ++r)
    {
        // "Del" rows are not skipped: a rename typed before the marking has to reach the engine,
        // because the removal below goes by the name in the cell.
        const QString state = Cell(r, 0);
        if (state == QLatin1String("*") || state == QLatin1String("*Del") || r - 1 >= existing)
            continue;
        char nameBuffer[256] = {}, definitionBuffer[256] = {};
        core.ZarvoAssayEngine_GetGateNameAndDef(engine, r - 1, nameBuffer, 255, definitionBuffer, 255);
        const QString engineName = QString::fromLatin1(nameBuffer);
        const QString engineDefinition = QString::fromLatin1(definitionBuffer);
        // The name the engine knows the gate by at this moment; an accepted rename changes it, and
        // the definition and colour calls below depend on it.
        QString current = engineName;
        if (!Cell(r, 1).isEmpty() && Cell(r, 1) != engineName)
        {
            changed = true;
            for (;;)
            {
                // The cell is read anew on each turn, since ask may have changed it. Status 6 is
                // reported as an invalid name, any other refusal as a duplicate.
                const int32_t status = core.ZarvoAssayEngine_SetGateName(engine, engineName.toLatin1().constData(),
                                                                       Cell(r, 1).toLatin1().constData());
                if (status == 0)
                {
                    current = Cell(r, 1);
                    break;
                }
                const QString message =
                    status == 6 ? QStringLiteral("Gate name is not valid. Please update the gate name (ref. restrictions below):")
                                : QStringLiteral("Duplicate gate name - Please use a unique name for the gate:");
                if (!ask(message, r, true, false, status == 6))
                {
                    // Giving up restores the engine's name in the grid, as the later passes read
                    // it from there.
                    SetCell(r, 1, engineName);
                    break;
                }
            }
        }
        if (!Cell(r, 2).isEmpty() && Cell(r, 2) != engineDefinition)
        {
            changed = true;
            uint16_t mask = 0;
            for (;;)
            {
                if (mForm.SetGateDefinition(current, Cell(r, 2), mask) == 0)
                    break;
                if (!ask(QStringLiteral("Invalid gate definition - Please correct the definition for the gate:"), r, false,
                         true, false))
                {
                    // After a refusal the old definition goes back into the cell and is sent
                    // again, so it is the last one set for the gate.
                    SetCell(r, 2, engineDefinition);
                    mForm.SetGateDefinition(current, engineDefinition, mask);
                    break;
                }
            }
            refresh |= mask;
        }
        Vcl::TColor colour = 0;
        if (Vcl::StringToColor(Cell(r, 3), colour) &&
            colour != core.ZarvoAssayEngine_GetGateColor(engine, current.toLatin1().constData()))
        {
            changed = true;
            core.ZarvoAssayEngine_SetGateColor(engine, current.toLatin1().constData(), colour);
            // A new colour calls for a redraw of the plots that use this gate as back gate; plot 3
            // sets bit 2, value 4.
            for (int p = 1; p <= kPlotCount; ++p)
                if (mForm.PlotBackGateName(p) == current)
                    refresh |= uint16_t(1u << (p - 1));
        }
    }
    for (int r = 1; r < rows; ++r)
    {
        if (Cell(r, 0) != QLatin1String("*"))
            continue;
        // Asked again for each new row because every accepted gate raises the count. Gates marked
        // "Del" are still in the engine here and count as well.
        if (core.ZarvoAssayEngine_GetGateCount(engine) >= kMaxGates)
        {
            // New rows past the limit are dropped, never taken for existing gates of their names.
            for (int k = r; k < rows; ++k)
                if (Cell(k, 0) == QLatin1String("*"))
                    SetCell(k, 0, QStringLiteral("*Del"));
            TAZarvoMsg message(&mForm);
            message.ShowMsg(QStringLiteral("More than 32 gates are not allowed. Additional new gates would be ignored."));
            break;
        }
        // A new row without a name or a definition is passed over without a message.
        while (!Cell(r, 1).isEmpty() && !Cell(r, 2).isEmpty())
        {
            const int32_t status = core.ZarvoAssayEngine_AddGate(engine, Cell(r, 1).toLatin1().constData(),
                                                                Cell(r, 2).toLatin1().constData());
            if (status == 0)
            {
                Vcl::TColor colour = 0;
                if (Vcl::StringToColor(Cell(r, 3), colour))
                    core.ZarvoAssayEngine_SetGateColor(engine, Cell(r, 1).toLatin1().constData(), colour);
                changed = true;
                break;
            }
            bool again = false;
            // The status decides which field the dialog points at: 1 and 14 the name, 15 the
            // definition, any other both.
            switch (status)
            {
            case 1:
                again = ask(QStringLiteral("Invalid new gate name entry - Please use a unique name for the gate:"), r, true,
                            false, false);
                break;
            case 14:
                again = ask(QStringLiteral(
                                "Invalid new gate name entry - Please update the gate name (ref. restrictions below):"),
                            r, true, false, true);
                break;
            case 15:
                again = ask(QStringLiteral("Invalid new gate definition - Please check the definition for the gate:"), r,
                            false, true, false);
                break;
            default:
                again = ask(QStringLiteral("Invalid new gate entry - Please use a unique name and check the definition "
                                           "for the gate:"),
                            r, true, true, false);
                break;
            }
            if (!again)
                break;
        }
    }
    for (int r = 1; r < rows; ++r)
    {
        if (Cell(r, 0) != QLatin1String("Del"))
            continue;
        uint16_t mask = 0;
        // Goes by name, which after the first pass is the one the engine holds; the mask returns
        // the plots to refresh.
        core.ZarvoAssayEngine_RemoveGate(engine, Cell(r, 1).toLatin1().constData(), &mask);
        refresh |= mask;
        changed = true;
    }
    if (changed)
    {
        // Done once after all the passes, so menus and plots are rebuilt from the final list of
        // gates.
        mForm.RebuildGateMenus();
        mForm.UpdateGateDisplays();
        mForm.RefreshPlotsByMask(refresh);
    }
    ClearGrid();
    ModifiedGates = 0;
    ClosePanel();
    mForm.SetBusy(false);
}

// The edits existed in the grid alone, so clearing it discards them without a call to the engine.
void TGateListPanel::Cancel()
{
    ClearGrid();
    ModifiedGates = 0;
    ClosePanel();
}
