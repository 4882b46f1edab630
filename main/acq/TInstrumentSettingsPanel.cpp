/*
 * Shows the settings table of the current analysed group in a floating panel and offers it as
 * clipboard text, CSV and print. slotCurrentGroupChanged is where the data comes in: it stores the
 * group and gives the group's model to the table view. The output methods then read from that view
 * and from the stored group, so they follow whichever group was set last.
 */
#include "acq/TInstrumentSettingsPanel.h"

#include "acq/TInstrumentSettingsTableView.h"
#include "kit/TGeometrySettingsPersisterList.h"
#include "kit/TMainWindowServices.h"
#include "kit/TUtility.h"
#include "model/TAnalysedGroup.h"
#include "model/TInstrumentSettingsModel.h"
#include "stats/TStatPanelPrinting.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using TStatPanelPrinting::csvCell;

TInstrumentSettingsPanel::TInstrumentSettingsPanel(QWidget* mainWindow)
    : TFloatingPanel(mainWindow)
    , mMainWindow(mainWindow)
{
    move(200, 100);
    setMinimumSize(400, 250);
    setWindowTitle(tr("Instrument Settings"));
    // The limit is taken once, from the main window's size at this moment; later resizing of that
    // window does not change it. Without a main window there is no such limit.
    if (mainWindow)
        setMaximumSize(mainWindow->width(), mainWindow->height());
    initPanel(tr("Show Instrument Settings"), tr("Hide Instrument Settings"), QStringLiteral("I"));

    auto* layout = new QVBoxLayout;
    mTableView = new TInstrumentSettingsTableView(mainWindow);
    mTableView->setObjectName(QStringLiteral("instrumentSettingsView"));
    layout->addWidget(mTableView);
    auto* buttons = new QDialogButtonBox(Qt::Horizontal);
    mExportButton = buttons->addButton(QDialogButtonBox::Save);
    mExportButton->setText(tr(" Export To CSV "));
    mExportButton->setObjectName(QStringLiteral("exportCsvButton"));
    mPrintButton = buttons->addButton(tr(" Print Stats "), QDialogButtonBox::ActionRole);
    mPrintButton->setObjectName(QStringLiteral("printStatsButton"));
    connect(mExportButton, &QPushButton::clicked, this, &TInstrumentSettingsPanel::slotExportCSV);
    connect(mPrintButton, &QPushButton::clicked, this, &TInstrumentSettingsPanel::slotPrintStats);
    layout->addWidget(buttons);
    panelLayout()->addLayout(layout);
    // The panel starts hidden; showEvent applies the column visibility when it comes up.
    hide();
}

void TInstrumentSettingsPanel::registerGeometry(TGeometrySettingsPersisterList& persisters)
{
    persisters.add(this, QStringLiteral("TInstrumentSettingsPanel"), QPoint(300, 200), QSize(200, 400));
}

TAnalysedGroup* TInstrumentSettingsPanel::currentGroup() const
{
    return mCurrentGroup;
}

QIcon TInstrumentSettingsPanel::createIcon(const QString& text)
{
    const QString image = QStringLiteral(":/Auvelle/confg_32x32.png");
    // Without the image resource the base class makes the icon from the text.
    if (!QFile::exists(image))
        return TFloatingPanel::createIcon(text);
    QIcon icon;
    icon.addFile(image, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(image, QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

void TInstrumentSettingsPanel::showEvent(QShowEvent* event)
{
    TFloatingPanel::showEvent(event);
    mTableView->applySetupVisibility(true);
}

void TInstrumentSettingsPanel::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu asked for by keyboard is not handled here; the ignored event can go on to the parent
    // widget.
    if (event->reason() != QContextMenuEvent::Mouse)
    {
        event->ignore();
        return;
    }
    // The menu lives on the stack, which works because exec returns only after it has closed.
    QMenu menu(this);
    if (TMainWindowServices* services = TMainWindowServices::instance())
        menu.setPalette(services->menuBarPalette());
    menu.addAction(tr("Copy to Clipboard"), this, &TInstrumentSettingsPanel::slotCopy);
    menu.exec(event->globalPos());
    event->accept();
}

void TInstrumentSettingsPanel::slotShowSetup()
{
    // Visibility comes first, so that the column widths are worked out for the columns now on
    // show.
    mTableView->applySetupVisibility(true);
    mTableView->resizeColumnsToContents();
    mTableView->repaint();
}

void TInstrumentSettingsPanel::slotCurrentGroupChanged(TGroup* newGroup)
{
    // The cast gives null for no group and also for a group of another kind, so both clear the
    // table in the same way.
    auto* analysed = qobject_cast<TAnalysedGroup*>(newGroup);
    // Setting the same group again does nothing, so its model is not updated by a repeated call.
    if (analysed == mCurrentGroup.data())
        return;
    mCurrentGroup = analysed;
    if (analysed)
    {
        TInstrumentSettingsModel* model = analysed->settingsModel();
        // The model is brought up to date before the view gets it, and the columns are fitted
        // last, to the new contents.
        model->slotUpdateGroup();
        mTableView->setInstrumentModel(model);
    }
    else
        mTableView->setInstrumentModel(nullptr);
    mTableView->repaint();
    mTableView->resizeColumnsToContents();
}

void TInstrumentSettingsPanel::slotCopy()
{
    // Hidden columns too: the clipboard holds the whole table.
    TStatPanelPrinting::copyText(modelToText(mTableView->model(), false, true));
}

// Builds the file in order: preamble, section titles, one header line, then the data rows. The
// view decides which columns go in, while the texts come from the model, so a hidden column is
// missing here although slotCopy includes it.
QByteArray TInstrumentSettingsPanel::csvBytes() const
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = TStatPanelPrinting::csvPreamble(mCurrentGroup);
    TInstrumentSettingsModel* model = mTableView->instrumentModel();
    // With no model set, the result is the preamble alone.
    if (!model)
        return text.toLatin1();
    // The section titles stand above the gain, high-calibration and compensation columns.
    QString sections = tr(",,,,,,,,,,,,Gains,,,,,,,,,,,,,,High Calibration,,,,,,,,,,,,,Compensation,,,,,,,,,,,,,,,,,,,"
                          ",,,,,,,,,,,,,,,,,,\n");
    text += crlf + crlf + crlf + sections.replace(QLatin1Char('\n'), crlf);
    // The visible columns are collected once while the header is written, and the rows reuse the
    // list, so header and values stay aligned.
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
    {
        if (mTableView->isColumnHidden(c))
            continue;
        columns << c;
        QString header = model->headerData(c, Qt::Horizontal).toString();
        // These words already stand in the section line above. A line break inside a header
        // becomes a blank, which keeps the header on one line: "A\nB" is written as "A B".
        header.remove(QStringLiteral("High Calibration"));
        text += csvCell(header.replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
    text += crlf;
    // Values are refreshed before the first row is read, so the rows hold current figures.
    model->refreshValues();
    // Row 0 is left out: a model with 5 rows gives 4 data lines.
    for (int row = 1; row < model->rowCount(); ++row)
    {
        for (int c : std::as_const(columns))
            text += csvCell(model->index(row, c).data(Qt::DisplayRole).toString());
        text += crlf;
    }
    return text.toLatin1();
}

// Passes csvBytes as a callback, so the table is read when the export helper calls it, not when
// the button is clicked.
void TInstrumentSettingsPanel::slotExportCSV()
{
    // A read-only file is the user's choice to keep it: refused, never made writable behind their back.
    TStatPanelPrinting::exportCsv(mMainWindow, false, [this] { return csvBytes(); });
}

void TInstrumentSettingsPanel::slotPrintStats()
{
    TStatPanelPrinting::runPrintPreview(this);
}

void TInstrumentSettingsPanel::slotPrintPreviewRequested(QPrinter* printer)
{
    // On paper that is too small the slot returns before anything is drawn.
    if (!TStatPanelPrinting::paperIsLargeEnough(printer))
        return;
    QString header = tr("Group Stats ");
    // Without a current group the heading stays general and names none.
    if (mCurrentGroup)
        header += tr(" for  ") + mCurrentGroup->name(0);
    TStatPanelPrinting::printView(printer, mTableView, header);
}
