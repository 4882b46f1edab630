/*
 * Lets the user pick which samples are drawn over one plot, in which colours and in which order,
 * and hands that choice to the engine. ShowOverlaySettings sets the plot, sizes the grid for a
 * histogram or a dot plot and has it filled from the engine's present settings. Until Commit,
 * edits live only in the grid's items: their data roles hold the sample index, the fill state and
 * the fill colour, so the grid is the sole copy of pending changes. Commit clears the engine's
 * overlays for the plot and sends the rows from top to bottom, while Cancel closes without
 * sending.
 */
#include "TOverlayPanel.h"
#include "TAEightPlotFormShared.h"

#include "TAEightPlotForm.h"
#include "TEightPlotMarkers.h"

#include "app/TZarvoCore.h"
#include "app/TAZarvoMsg.h"
#include "vcl/TVclFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

using namespace EightPlot;
using EightPlotForm::Core;

namespace
{
// Qt::UserRole itself is taken too: on the items of column 4 it holds the name of the fill colour.
// The sample index sits on column 1 and the fill state on column 4.
constexpr int kSampleRole = Qt::UserRole + 1;
constexpr int kFillRole = Qt::UserRole + 2;
} // namespace

TOverlayPanel::TOverlayPanel(TAEightPlotForm& form) : TToolPanel(form, QStringLiteral("POverlaySettings"), QSize(550, 271))
{
    Header->setObjectName(QStringLiteral("lbOverlaySettingsHeader"));
    gridOverlaySamplesList = new QTableWidget(8, 5, this);
    gridOverlaySamplesList->setObjectName(QStringLiteral("gridOverlaySamplesList"));
    gridOverlaySamplesList->setGeometry(8, 26, 534, 173);
    gridOverlaySamplesList->horizontalHeader()->hide();
    gridOverlaySamplesList->verticalHeader()->hide();
    gridOverlaySamplesList->verticalHeader()->setDefaultSectionSize(20);
    gridOverlaySamplesList->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridOverlaySamplesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cbOverlaySampleList = new QComboBox(this);
    cbOverlaySampleList->setObjectName(QStringLiteral("cbOverlaySampleList"));
    cbOverlaySampleList->setFixedWidth(200);
    cbOverlaySampleList->hide();
    connect(gridOverlaySamplesList, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Row 0 holds the headings, and on a histogram row 1 belongs to the current sample, so the
        // sample list opens from row 2 there and from row 1 on a dot plot.
        if (column == 1 && row > 0 && (!Histogram() || row > 1))
        {
            const int sample = SampleOf(row);
            // Entry 0 is "<Blank>" and stays chosen when the row has no sample, or one that the
            // list leaves out.
            int entry = 0;
            for (int i = 1; i < cbOverlaySampleList->count(); ++i)
                if (cbOverlaySampleList->itemData(i).toInt() == sample)
                    entry = i;
            cbOverlaySampleList->setCurrentIndex(entry);
            // The list is a child of the panel, not of the grid, so the cell's rectangle is
            // shifted by the grid's position. The item must exist; ClearRow puts an empty one in
            // every cleared row for this reason.
            cbOverlaySampleList->setGeometry(gridOverlaySamplesList->visualItemRect(gridOverlaySamplesList->item(row, 1))
                                                 .translated(gridOverlaySamplesList->pos()));
            // The row travels with the list as a property, because the choice arrives later in a
            // separate signal.
            cbOverlaySampleList->setProperty("row", row);
            cbOverlaySampleList->show();
            cbOverlaySampleList->raise();
        }
        else if (column == 4 && Histogram() && SampleOf(row) >= 0)
            ToggleFill(row);
    });
    // The activated signal comes only from a choice by the user, so the setCurrentIndex call made
    // when the list opens does not change the row.
    connect(cbOverlaySampleList, &QComboBox::activated, this, [this](int entry) {
        cbOverlaySampleList->hide();
        ChooseSample(cbOverlaySampleList->property("row").toInt(), entry);
    });
    cbShowOverlay = new QCheckBox(QStringLiteral("Show Overlay"), this);
    cbShowOverlay->setObjectName(QStringLiteral("cbShowOverlay"));
    cbShowOverlay->setGeometry(8, 206, 120, 20);
    auto button = [this](const QString& text, int x, int y) {
        auto* b = new QPushButton(text, this);
        b->setGeometry(x, y, 80, 26);
        return b;
    };
    BtnMoveUp = button(QStringLiteral("Move Up"), 150, 204);
    BtnMoveDown = button(QStringLiteral("Move Down"), 236, 204);
    BtnOK = button(QStringLiteral("OK"), 372, 238);
    BtnCancel = button(QStringLiteral("Cancel"), 460, 238);
    BtnOK->setObjectName(QStringLiteral("BtnOverlaySettingsOK"));
    BtnCancel->setObjectName(QStringLiteral("BtnOverlaySettingsCancel"));
    connect(BtnMoveUp, &QPushButton::clicked, this, [this] { MoveRow(gridOverlaySamplesList->currentRow(), true); });
    connect(BtnMoveDown, &QPushButton::clicked, this, [this] { MoveRow(gridOverlaySamplesList->currentRow(), false); });
    connect(BtnOK, &QPushButton::clicked, this, [this] { Commit(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

bool TOverlayPanel::Histogram() const { return mForm.Plots[mPlot].IsHistogram; }

QString TOverlayPanel::Cell(int row, int column) const
{
    const QTableWidgetItem* item = gridOverlaySamplesList->item(row, column);
    return item ? item->text() : QString();
}

int TOverlayPanel::SampleOf(int row) const
{
    const QTableWidgetItem* item = gridOverlaySamplesList->item(row, 1);
    return item && item->data(kSampleRole).isValid() ? item->data(kSampleRole).toInt() : -1;
}

bool TOverlayPanel::FillOn(int row) const
{
    const QTableWidgetItem* item = gridOverlaySamplesList->item(row, 4);
    return item && item->data(kFillRole).toBool();
}

// Column 0 is left alone. New empty items replace the old ones, so text, colours, sample index and
// fill state go together and SampleOf returns -1 for the row.
void TOverlayPanel::ClearRow(int row)
{
    for (int c = 1; c <= 4; ++c)
        gridOverlaySamplesList->setItem(row, c, new QTableWidgetItem);
}

void TOverlayPanel::SetRow(int row, int sample, const QString& id, const QString& line, const QString& fill, bool fillOn)
{
    auto* number = new QTableWidgetItem(QString::number(sample + 1));
    number->setData(kSampleRole, sample);
    gridOverlaySamplesList->setItem(row, 1, number);
    gridOverlaySamplesList->setItem(row, 2, new QTableWidgetItem(id));
    gridOverlaySamplesList->setItem(row, 3, new QTableWidgetItem(line));
    // A histogram row shows the colour name when filled and " Fill" when not; a dot plot shows
    // nothing. As the text may not be the colour, the name is also kept under Qt::UserRole, where
    // ToggleFill and Commit read it.
    auto* fillItem = new QTableWidgetItem(Histogram() ? (fillOn ? fill : QStringLiteral(" Fill")) : QString());
    fillItem->setData(kFillRole, fillOn);
    fillItem->setData(Qt::UserRole, fill);
    gridOverlaySamplesList->setItem(row, 4, fillItem);
}

void TOverlayPanel::ShowOverlaySettings(int n)
{
    if (n < 1 || n > kPlotCount)
        return;
    // Must be set before Histogram() is asked, which looks at the plot mPlot names.
    mPlot = n;
    const bool histogram = Histogram();
    // Both kinds have room for six overlays: a histogram has the headings, the current sample and
    // six rows, a dot plot the headings and six rows.
    gridOverlaySamplesList->setRowCount(histogram ? 8 : 7);
    gridOverlaySamplesList->setFixedHeight(histogram ? 173 : 151);
    // The dot plot's last width of 0 hides the fill column, which only histograms use.
    const int hw[5] = {20, 77, 150, 90, 150}, dw[5] = {20, 77, 250, 140, 0};
    for (int c = 0; c < 5; ++c)
        gridOverlaySamplesList->setColumnWidth(c, histogram ? hw[c] : dw[c]);
    const QStringList headers = histogram ? QStringList{QString(), QStringLiteral("Sample #"), QStringLiteral("Sample ID"),
                                                        QStringLiteral("Line Color"), QStringLiteral("Fill Color")}
                                          : QStringList{QString(), QStringLiteral("Sample #"), QStringLiteral("Sample ID"),
                                                        QStringLiteral("Color"), QString()};
    for (int c = 0; c < 5; ++c)
    {
        auto* item = new QTableWidgetItem(headers[c]);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        item->setTextAlignment(Qt::AlignCenter);
        gridOverlaySamplesList->setItem(0, c, item);
    }
    Header->setText(QStringLiteral("Plot %1 - Overlay Settings").arg(n));
    // The row count has to be final by now, since filling clears and bounds its rows by it.
    FillOverlayGrid(n);
    OpenBesidePlot(n);
}

void TOverlayPanel::FillOverlayGrid(int n)
{
    const ZarvoHandle engine = mForm.EngineHandle;
    ZarvoCoreTable::Functions& core = Core();
    const int current = mForm.CurrentDataset;
    // The list's entries keep their sample index: the number is never cut from the line's text.
    cbOverlaySampleList->clear();
    cbOverlaySampleList->addItem(QStringLiteral("<Blank>"), -1);
    // The current sample is left out, as the plot already shows it. The text counts from 1, the
    // stored index from 0: sample index 4 is listed as 5.
    for (int i = 0; i < mForm.SampleListCount(); ++i)
        if (i != current)
            cbOverlaySampleList->addItem(QString::asprintf(" %5d  - ", i + 1) + mForm.SampleListText(i), i);
    for (int r = 1; r < gridOverlaySamplesList->rowCount(); ++r)
        ClearRow(r);
    // Plots count from 1 here and from 0 in the engine, hence n - 1 in the calls. Without an
    // engine there are no rows to read, so the loop below makes no call on a null handle.
    const int rows = engine ? core.ZarvoAssayEngine_GetNumOverlayDatasets(engine, n - 1) : 0;
    int offset = 1;
    auto id = [&](int sample) {
        // The call is given 255, one less than the zeroed buffer, which keeps the last byte free
        // as the terminator.
        char text[256] = {};
        if (engine)
            core.ZarvoAssayEngine_GetSampleIDForDataset(engine, sample, text, 255);
        return QString::fromLatin1(text);
    };
    for (int i = 0; i < rows; ++i)
    {
        int32_t sample = 0, line = 0, fill = 0;
        if (Histogram())
        {
            if (core.ZarvoAssayEngine_GetHistogramOverlaySettings(engine, n - 1, i, &sample, &line, &fill) != 0)
                continue;
            // When the first overlay is another sample, all overlays shift down one row: overlay 0
            // goes to row 2, overlay 1 to row 3. When it is the current sample, overlay 0 takes
            // row 1 itself.
            if (i == 0 && sample != current)
                offset = 2; // row 1 stays the current sample's
            const int row = offset + i;
            if (row >= gridOverlaySamplesList->rowCount())
                break;
            // clNone means no fill. The line colour is then stored as the fill colour, so that
            // switching the fill on later has a colour to show.
            const bool on = fill != Vcl::clNone;
            SetRow(row, sample, id(sample), Vcl::ColorToString(line), Vcl::ColorToString(on ? fill : line), on);
        }
        else
        {
            if (core.ZarvoAssayEngine_GetDotplotOverlaySettings(engine, n - 1, i, &sample, &line) != 0)
                continue;
            if (i + 1 >= gridOverlaySamplesList->rowCount())
                break;
            SetRow(i + 1, sample, id(sample), Vcl::ColorToString(line), QString(), false);
        }
    }
    // Row 1 is still empty if the engine had no overlays or if they were shifted to row 2. The
    // current sample gets it with a red line and a red fill, on a pale background.
    if (Histogram() && SampleOf(1) < 0)
    {
        SetRow(1, current, QStringLiteral("Current Sample"), QStringLiteral("clRed"), QStringLiteral("clRed"), true);
        for (int c = 1; c <= 4; ++c)
            gridOverlaySamplesList->item(1, c)->setBackground(QColor(255, 255, 225));
    }
    cbShowOverlay->setChecked(engine && core.ZarvoAssayEngine_IsOverlayEnabled(engine, n - 1));
}

void TOverlayPanel::ChooseSample(int row, int entry)
{
    // Histogram row 1 is refused here as well as in the click handler, so a direct call cannot
    // replace the current sample either.
    if (row < (Histogram() ? 2 : 1) || row >= gridOverlaySamplesList->rowCount() || entry < 0 ||
        entry >= cbOverlaySampleList->count())
        return;
    const int sample = cbOverlaySampleList->itemData(entry).toInt();
    if (sample < 0)
    {
        ClearRow(row);
        return;
    }
    // The row being edited is searched too: choosing the sample it already has only selects it and
    // keeps its colours.
    for (int r = 1; r < gridOverlaySamplesList->rowCount(); ++r)
        if (SampleOf(r) == sample)
        {
            // No sample twice: its row is selected instead.
            gridOverlaySamplesList->selectRow(r);
            return;
        }
    // The default colour follows the row, so row 3 takes palette entry 3, and new rows differ in
    // index. The same colour serves line and fill.
    const QString colour = Vcl::ColorToString(MarkerPalette()[size_t(row % 40)]);
    // FillOn is read before SetRow replaces the items, so a row keeps its fill state when its
    // sample changes.
    SetRow(row, sample, mForm.SampleListText(sample), colour, colour, FillOn(row));
}

void TOverlayPanel::ToggleFill(int row)
{
    if (!Histogram() || SampleOf(row) < 0)
        return;
    QTableWidgetItem* item = gridOverlaySamplesList->item(row, 4);
    const bool on = !item->data(kFillRole).toBool();
    item->setData(kFillRole, on);
    item->setText(on ? item->data(Qt::UserRole).toString() : QStringLiteral(" Fill"));
}

void TOverlayPanel::RemoveRows(int first, int last)
{
    // The start is raised past the headings, and past the current sample on a histogram. Rows
    // below do not move up; Commit skips the gaps.
    for (int r = std::max(first, Histogram() ? 2 : 1); r <= last && r < gridOverlaySamplesList->rowCount(); ++r)
        ClearRow(r);
}

void TOverlayPanel::MoveRow(int row, bool up)
{
    const int rows = gridOverlaySamplesList->rowCount();
    const bool histogram = Histogram();
    int other = -1;
    // On a histogram row 2 cannot go up and row 1 cannot go down, which keeps the current sample
    // in row 1. A row goes down only if the next one holds a sample.
    if (up && row > 1 && (!histogram || row > 2))
        other = row - 1;
    else if (!up && row + 1 < rows && SampleOf(row + 1) >= 0 && (!histogram || row > 1))
        other = row + 1;
    if (other < 0)
        return;
    for (int c = 1; c <= 4; ++c)
    {
        // Both items are taken out before either is put back. takeItem gives up the grid's
        // ownership, whereas setItem on an occupied cell would delete the item still needed for
        // the swap.
        QTableWidgetItem* a = gridOverlaySamplesList->takeItem(row, c);
        QTableWidgetItem* b = gridOverlaySamplesList->takeItem(other, c);
        gridOverlaySamplesList->setItem(row, c, b);
        gridOverlaySamplesList->setItem(other, c, a);
    }
    // The selection follows the moved row, so repeated clicks on a move button carry the same
    // sample on.
    gridOverlaySamplesList->selectRow(other);
}

void TOverlayPanel::Commit()
{
    const ZarvoHandle engine = mForm.EngineHandle;
    if (!engine)
        return;
    cbOverlaySampleList->hide();
    ZarvoCoreTable::Functions& core = Core();
    const int n = mPlot;
    const TPlotStructure& p = mForm.Plots[n];
    const QByteArray x = mForm.ParameterShortName(p.XParam).toLatin1();
    const QByteArray y = mForm.ParameterShortName(p.YParam).toLatin1();
    // The old settings go first because the rows below are added one by one; a row cleared in the
    // grid is thus gone from the engine too.
    core.ZarvoAssayEngine_ClearOverlaySettings(engine, n - 1);
    QString missing;
    for (int r = 1; r < gridOverlaySamplesList->rowCount(); ++r)
    {
        const int sample = SampleOf(r);
        if (sample < 0)
            continue;
        Vcl::TColor line = Vcl::clRed;
        Vcl::StringToColor(Cell(r, 3), line);
        bool supported = false;
        if (p.IsHistogram)
        {
            // A histogram needs only the X parameter in the other sample, a dot plot both X and Y.
            // A sample lacking them is not sent but listed in the message.
            supported = core.ZarvoAssayEngine_HistogramParameterSupported(engine, sample, x.constData());
            if (supported)
            {
                // The fill stays clNone unless switched on, the same value FillOverlayGrid reads
                // back as no fill.
                Vcl::TColor fill = Vcl::clNone;
                if (FillOn(r))
                    Vcl::StringToColor(gridOverlaySamplesList->item(r, 4)->data(Qt::UserRole).toString(), fill);
                core.ZarvoAssayEngine_SetHistogramOverlaySettings(engine, n - 1, sample, line, fill);
            }
        }
        else
        {
            supported = core.ZarvoAssayEngine_DotplotParametersSupported(engine, sample, x.constData(), y.constData());
            if (supported)
                core.ZarvoAssayEngine_SetDotplotOverlaySettings(engine, n - 1, sample, line);
        }
        if (!supported)
            missing += QStringLiteral("\r\n") + QString::asprintf(" %5d  - ", sample + 1) + Cell(r, 2);
    }
    // The count is asked after the rows were sent, so a ticked box does not turn the overlay on
    // when no sample was accepted.
    core.ZarvoAssayEngine_ShowOverlay(engine, n - 1,
                                      cbShowOverlay->isChecked() && core.ZarvoAssayEngine_GetNumOverlayDatasets(engine, n - 1) > 0);
    if (!missing.isEmpty())
    {
        TAZarvoMsg message(&mForm);
        message.ShowMsg(QStringLiteral("Following sample(s) do not have the required parameters to overlay on the selected plot:") +
                        missing);
    }
    mForm.DrawEvents(1, n);
    ClosePanel();
}

void TOverlayPanel::Cancel()
{
    cbOverlaySampleList->hide();
    ClosePanel();
}
