/*
 * Plays a whole working day of the program on its real main window: a ten-well plate is acquired,
 * analysed and printed, with the files and pictures left under the root folder. run() prepares the
 * recordings, opens the window and calls acquire(), analyse() and report() in that order, since
 * each works on what the one before left. Clicks raise dialogs, and answer() replies to them while
 * the click is still running, so a step sets members such as mNextName or mPdfFile before it
 * clicks. The first reason given to fail() is kept and decides the exit code. The waits share one
 * deadline, set when run() begins.
 */
#include "TDemoStory.h"

#include "acq/TAcqManager.h"
#include "acq/TAcqPrepareDialog.h"
#include "acq/TAcqRunControls.h"
#include "acq/TAcqRunItem.h"
#include "acq/TPlateDialog.h"
#include "acq/TTrayView.h"
#include "kit/TColorPickerDialog.h"
#include "kit/TFloatWindow.h"
#include "kit/TGeometryCheck.h"
#include "kit/TTabWidget.h"
#include "kit/TToolPlatform.h"
#include "kit/TWellLocation.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroupModel.h"
#include "model/TSampleContainer.h"
#include "model/TTrovlaneWorklist.h"
#include "plots/TAbstractPlotter.h"
#include "plots/TAssayManager.h"
#include "plots/TDisplayManager.h"
#include "plots/TGateListDialog.h"
#include "plots/TIC50Frame.h"
#include "plots/TPlotBase.h"
#include "plots/TPlotPictures.h"
#include "plots/TRectRegionAdapter.h"
#include "plots/TRegionListDialog.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "regions/TStatsItem.h"
#include "report/TEditPrintLayoutDialog.h"
#include "report/TPrintPreviewDialog.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"
#include "report/TTemplateWorkspaceToolbar.h"
#include "shell/TAnalysisTreeView.h"
#include "shell/TMainWindow.h"
#include "stats/TIC50SetupDialog.h"
#include "stats/TParameterSelector.h"
#include "stats/TStatItemTablePanel.h"
#include "stats/TStatRunItemPanel.h"
#include "stats/TTableProxyModel.h"
#include "stats/TTableProxyView.h"
#include "worklist/TTrovlaneDialog.h"

#include "builds/Quorla/CPlenwickAssayEngine.h"
#include "platform/ZarvoClock.h"
#include "runner/CZarvoProtocol.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSpinBox>
#include <QDialogButtonBox>
#include <QScreen>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>
#include <functional>
#include <cstdio>
#include <memory>

namespace
{
// Compared as the beginning of the question's text, so whatever follows it does not matter.
const QString kChoice = QStringLiteral("Select an option:");
// Handed back as the answer character for character, the space at its end included.
const QString kRunLoaded = QStringLiteral("Run Loaded Worklist ");
// The print body layout: a line naming the sample with its statistics, the two plots of the method side by
// side below it, all scaled with the page's width.
const char kBodyLayout[] =
    "<Root><Template><Workspace OriginalFormWidth=\"684\" OriginalFormHeight=\"350\"><Items>"
    "<Item ItemType=\"QTextEdit\" OriginalX=\"10\" OriginalY=\"4\" OriginalWidth=\"664\" "
    "OriginalHeight=\"28\" ResizableHorizontally=\"true\" HTMLText=\"Well [[{WELL}]] | [[{SAMPLE}]] | "
    "Green count [[Stat.Green.Count]] | Green percent [[Stat.Green.Percent]] | Green mean [[Stat.Green.Mean]]\"/>"
    "<Item ItemType=\"Plot\" OriginalX=\"10\" OriginalY=\"36\" OriginalWidth=\"326\" "
    "OriginalHeight=\"308\" ResizableHorizontally=\"true\" ResizableVertically=\"true\" PlotName=\"P01\"/>"
    "<Item ItemType=\"Plot\" OriginalX=\"346\" OriginalY=\"36\" OriginalWidth=\"326\" "
    "OriginalHeight=\"308\" ResizableHorizontally=\"true\" ResizableVertically=\"true\" PlotName=\"P02\"/>"
    "</Items></Workspace></Template></Root>";
// The gate a region dropped on another plot makes: the source plot's name and the region's.
const QString kCellsGate = QStringLiteral("P01.Scatter");
// The colour the region Scatter is given in the region list.
const QColor kRegionColour(30, 144, 255);
// The custom layout's samples on a page.
constexpr int kSamplesPerPage = 5;

// Looks among the menu's direct entries only. The "&" that marks a shortcut key is taken out of a
// copy of the title, so the menu itself stays as it is. A null menu is treated as an empty one and
// gives null.
QMenu* subMenu(QMenu* menu, const QString& title)
{
    for (QAction* action : menu ? menu->actions() : QList<QAction*>())
    {
        if (action->menu() && action->menu()->title().remove(QLatin1Char('&')) == title)
            return action->menu();
    }
    return nullptr;
}

// The first action whose text matches once its "&" is removed, or null. Callers pass the null on
// to click(), which turns it into a failure that names the command.
QAction* actionNamed(const QList<QAction*>& actions, const QString& text)
{
    for (QAction* action : actions)
    {
        if (action->text().remove(QLatin1Char('&')) == text)
            return action;
    }
    return nullptr;
}

// Declared ahead because placePlots() clicks axis labels before the definition further down; both
// unnamed namespaces are the same one.
void mouse(TPlotBase* plot, QEvent::Type type, const QPointF& at);

// The index of the tab with exactly this text, or -1 when there is none or no tab widget was
// given.
int tabNamed(TTabWidget* tabs, const QString& name)
{
    for (int i = 0; tabs && i < tabs->count(); ++i)
    {
        if (tabs->tabText(i) == name)
            return i;
    }
    return -1;
}
} // namespace

// Sets up the clock, the dialog handler and the file names; nothing is written to disk until
// run(). mPdfFile gets no name here, because report() gives it a new one for each preview.
TDemoStory::TDemoStory(const TDemoOptions& options) : mOptions(options)
{
    // The time scale belongs to the whole process, not to this object, which is why the destructor
    // puts it back to 1.
    ZarvoClock::SetTimeScale(mOptions.timeScale);
    // The pictured states are checked, plots' texts included.
    GeometryCheck::WantPaintedTexts(mOptions.pictures);
    // The handler keeps a pointer to this story, so it must not outlive it. It is in place before
    // the window is made, so questions asked while the window starts also reach answer().
    mDialogs =
        std::make_unique<TScopedDialogHandler>([this](TDialogRunner::Request& r) { return answer(r); });
    const QString data = mOptions.root + QStringLiteral("/Data");
    mSessionFile = data + QStringLiteral("/demo-plate.fcs");
    // Saved where the manager would write it beside the session file.
    mWorklistFile = data + QStringLiteral("/demo-plate.xml");
    mCsvFile = data + QStringLiteral("/demo-plate-statistics.csv");
    mLayoutFile = data + QStringLiteral("/demo-plate-body.WLXML");
    mShots = mOptions.root + QStringLiteral("/screenshots");
}

// The window goes first, while the handler is still installed, so a dialog raised by its closing
// still gets an answer. With the order turned round, such a dialog would find no handler of this
// story.
TDemoStory::~TDemoStory()
{
    mWindow.reset();
    mDialogs.reset();
    ZarvoClock::SetTimeScale(1.0);
}

// Flushed at once: standard output is buffered when it goes to a pipe or a file, and whoever
// follows the story there would otherwise see the steps late.
void TDemoStory::step(const QString& text)
{
    if (mOptions.onStep)
        mOptions.onStep(text);
    std::printf("step: %s\n", qPrintable(text));
    std::fflush(stdout);
}

void TDemoStory::output(const QString& what, const QString& path)
{
    std::printf("%s: %s\n", qPrintable(what), qPrintable(QDir::cleanPath(path)));
    std::fflush(stdout);
}

// Keeps the first reason, since later ones tend to follow from it. It returns false so that a step
// can end with "return fail(...)", but it stops nothing by itself: after a call from a void method
// such as screenshot() the story goes on until someone looks at mFailure.
bool TDemoStory::fail(const QString& why)
{
    if (mFailure.isEmpty())
        mFailure = why;
    return false;
}

// Turns the event loop until the condition holds. The condition is tested before the clock, so one
// that holds already passes even after the deadline. The deadline is that of the whole story, so a
// slow step leaves less time for those after it. The condition runs once per round and may keep
// counts of its own, as the one in acquire() does.
bool TDemoStory::waitFor(const QString& what, const std::function<bool()>& done)
{
    while (!done())
    {
        if (ZarvoClock::MonotonicMs() > mDeadline)
            return fail(QStringLiteral("timed out waiting for %1").arg(what));
        waitForEvents();
    }
    return true;
}

// Waits for the action to be enabled and visible, then triggers it. After a timeout waitFor() has
// already given its reason, and the second fail() here leaves that one standing; the text here is
// the one kept for a null action.
bool TDemoStory::click(QAction* action, const QString& name)
{
    if (!action || !waitFor(name + QStringLiteral(" to be enabled"),
                            [action] { return action->isEnabled() && action->isVisible(); }))
        return fail(QStringLiteral("%1 cannot be clicked").arg(name));
    // Slots connected directly run before this returns, the dialogs they open included. Callers
    // count on it: report() looks for the PDF on the line after the click.
    action->trigger();
    return true;
}

// Checks the window's layout and saves its picture. Without pictures, or with a null widget, it
// does nothing at all, so the geometry checks are left out too. A failure is recorded and not
// returned; callers that care look at mFailure.
void TDemoStory::screenshot(QWidget* widget, const QString& name)
{
    if (!widget || !mOptions.pictures)
        return;
    QCoreApplication::processEvents();
    // A picture of the window shows each plot's picture complete, not the one shown until it is made.
    TPlotPictures::finish();
    // The main window as the operator sees it at that state: covered, cut or clipped widgets and texts end
    // the story (ZARVO_GEOMETRY=report prints them and goes on).
    QStringList faults;
    if (widget == mWindow.get())
    {
        // Layouts still waiting to be done are carried out now, so that the check measures the
        // positions the picture will show.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        faults = GeometryCheck::Check(widget);
    }
    // Every window shown lies whole on the screen, frame and all: the main window, and the panels and dialogs
    // it opened. The suite asks for a screen of 1024 x 768 at least; a smaller one (the off-screen platform's
    // own) is not checked.
    for (QWidget* window : QApplication::topLevelWidgets())
    {
        // Popups and tool tips place themselves and come and go, so they are not held to the
        // screen's edges.
        if (!window->isVisible() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            continue;
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect();
        // The size limit applies to the free area, not to the whole screen: on a 1024 x 768 screen
        // with a task bar 40 pixels high the free height is 728, and the windows there are not
        // checked.
        if (!area.isNull() && area.width() >= 1024 && area.height() >= 768 && !area.contains(window->frameGeometry()))
            faults << QStringLiteral("the window %1 (%2,%3 %4 x %5) lies partly outside the screen's %6 x %7")
                          .arg(window->objectName().isEmpty() ? window->windowTitle() : window->objectName())
                          .arg(window->frameGeometry().x())
                          .arg(window->frameGeometry().y())
                          .arg(window->frameGeometry().width())
                          .arg(window->frameGeometry().height())
                          .arg(area.width())
                          .arg(area.height());
    }
    for (const QString& fault : faults)
        std::fprintf(stderr, "geometry %s: %s\n", qPrintable(name), qPrintable(fault));
    // Standard error gets each fault, the failure text just their number and the first one. The
    // picture is still saved below, so that the state complained of can be looked at.
    if (!faults.isEmpty() && qEnvironmentVariable("ZARVO_GEOMETRY") != QLatin1String("report"))
        fail(QStringLiteral("the window at %1 has %2 geometry fault(s), the first: %3")
                 .arg(name).arg(faults.size()).arg(faults.first()));
    QDir().mkpath(mShots);
    const QString file = mShots + QLatin1Char('/') + name + QStringLiteral(".png");
    if (widget->grab().toImage().save(file, "PNG"))
        ++mScreenshots;
    else
        fail(QStringLiteral("the screenshot %1 could not be saved").arg(file));
}

// Answers one dialog in place of the operator. It is called from inside the click that raised the
// dialog, and it calls itself again when a button pressed here raises another. Text prompts and
// file names return 1 with the text in request.answer, while dialogs return their dialog code. The
// branches are tried from top to bottom and the first match wins. A branch that cannot go on
// records a failure or rejects.
int TDemoStory::answer(TDialogRunner::Request& request)
{
    // What the program asked, for whoever follows the story on standard error.
    std::fprintf(stderr, "dialog: %s | %s\n", qPrintable(request.title),
                 qPrintable(QString(request.text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    if (request.text.startsWith(kChoice))
    {
        request.answer = kRunLoaded;
        return 1;
    }
    // The buttons are pressed in the order an operator would use, the file before the start. A
    // file question raised by the first one comes back to this method while this call is still
    // open.
    if (auto* prepare = qobject_cast<TAcqPrepareDialog*>(request.dialog))
    {
        // The session file, then "Acquire": the demo plate needs no settings adjusted.
        prepare->mSelectOutputFCSFileButton->click();
        prepare->mSkipAdjustSettingsButton->click();
        return QDialog::Accepted;
    }
    if (auto* plate = qobject_cast<TPlateDialog*>(request.dialog))
    {
        // The adjust-settings position, asked even when settings are not adjusted: the unstimulated control.
        const TWellLocation control(QStringLiteral("B01"));
        // The tray takes a row and a column, not a name, so the well's name is turned into a
        // location first.
        plate->mTrayWidget->selectWell(control.row(), control.column());
        return QDialog::Accepted;
    }
    // The title tells which file is meant, and it must match exactly. A save question with any
    // other title gets the session file, so a new export in the story needs a branch of its own
    // here, or it would be pointed at the acquired data.
    if (request.kind == TDialogRunner::Kind::SaveFile)
    {
        if (request.title == QLatin1String("Save WorkList File"))
            request.answer = mWorklistFile;
        else if (request.title == QLatin1String("Export CSV"))
            request.answer = mCsvFile;
        else if (request.title == QLatin1String("Save as PDF"))
            request.answer = mPdfFile;
        else
            request.answer = mSessionFile;
        return 1;
    }
    // The name comes from mNextName, which analyse() sets just before it clicks the command that
    // makes a region.
    if (request.title == QLatin1String("New Region Name"))
    {
        request.answer = mNextName;
        return 1;
    }
    // The class is recognised by its name through Qt's type information, and its fields are found
    // by their object names, so renaming any of them in the dialog breaks this branch.
    if (request.dialog && request.dialog->inherits("TNewStatDialog"))
    {
        // Count, %Gated and Mean of the marker, named after it.
        QDialog* dialog = request.dialog;
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("mMarkerNameLE")))
        {
            // Setting the text from code does not make the line edit say that editing has
            // finished, so the signal is sent by hand; otherwise whatever listens for it would not
            // hear of the new name.
            name->setText(mNextName);
            emit name->editingFinished();
        }
        if (auto* prefix = dialog->findChild<QLineEdit*>(QStringLiteral("mStatNameBaseLE")))
        {
            // For "Green" the prefix is "Stat.Green", which is what the fields of kBodyLayout such
            // as Stat.Green.Count refer to; a change here must be made there too. textEdited is
            // sent by hand because setText() does not send it.
            prefix->setText(QStringLiteral("Stat.") + mNextName);
            emit prefix->textEdited(prefix->text());
        }
        for (const char* box : {"mStatNamePercentCB", "mStatNameCountCB", "mStatNameMeanCB"})
        {
            if (auto* check = dialog->findChild<QCheckBox*>(QLatin1String(box)))
                check->setChecked(true);
        }
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("mOkButton"));
        // No reason is recorded here. The caller notices when it looks up the region of that name
        // in the method and finds none.
        if (!ok || !ok->isEnabled())
            return QDialog::Rejected;
        ok->click();
        return QDialog::Accepted;
    }
    if (request.kind == TDialogRunner::Kind::OpenFile && request.title == QLatin1String("Load Workspace Layout"))
    {
        request.answer = mLayoutFile;
        return 1;
    }
    // Importing asks for a file, and that question is answered by the "Load Workspace Layout"
    // branch above while this one is still open. The layout file must therefore be on disk before
    // the editor is opened, which report() sees to.
    if (auto* editor = qobject_cast<TEditPrintLayoutDialog*>(request.dialog))
    {
        // The layout loaded from its file through the editor workspace's "Import from XML".
        TTemplateWorkspaceToolbar* bar = editor->mWorkspace ? editor->mWorkspace->toolbar() : nullptr;
        QAction* import = bar ? actionNamed(bar->actions(), QStringLiteral("Import from XML")) : nullptr;
        if (!import || !import->isEnabled())
        {
            fail(QStringLiteral("the print layout editor offers no Import from XML"));
            return QDialog::Rejected;
        }
        import->trigger();
        // Shown as its run would show it, for its picture.
        editor->resize(1000, 700);
        editor->show();
        // Up to 20 rounds of at most 10 ms each, so about a fifth of a second for the editor to
        // lay itself out and paint before its picture is taken.
        for (int n = 0; n < 20; ++n)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        screenshot(editor, QStringLiteral("print-layout-editor"));
        editor->hide();
        editor->okButton->click();
        return QDialog::Accepted;
    }
    // Handles both previews of report(), which chooses the layout, the PDF's name and the
    // picture's name through members before it clicks. The options are set before the dialog is
    // shown, so the picture has them.
    if (auto* preview = qobject_cast<TPrintPreviewDialog*>(request.dialog))
    {
        if (mTemplateLayout)
            preview->mUseTemplateLayoutRB->click();
        else
            preview->mUseCustomLayoutRB->click();
        preview->mIncludeStatsCB->setChecked(true);
        preview->mSamplesPerPageSB->setValue(kSamplesPerPage);
        // As large as the operator makes it, on the screen there is.
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry().adjusted(9, 30, -9, -9);
        // The margins allow for the window's frame. A free area of 1024 x 768 leaves 1006 x 729,
        // so the dialog becomes 1000 x 729; on 1920 x 1080 it keeps its full 1000 x 760.
        preview->resize(QSize(1000, 760).boundedTo(room.size()));
        preview->show();
        QCoreApplication::processEvents();
        // The result is not used, because a timeout is already recorded by waitFor() and the
        // picture and the PDF are still worth having.
        waitFor(QStringLiteral("the preview"), [preview] { return preview->updateCount() > 0; });
        screenshot(preview, mPreviewShot);
        preview->mSaveAsPDFButton->click();
        preview->hide();
        // Rejected although the PDF may well be written: report() judges by the file and not by
        // this result.
        return QDialog::Rejected;
    }
    if (auto* setup = qobject_cast<TIC50SetupDialog*>(request.dialog))
    {
        // The doses typed into the quantity column, the controls left at 0.
        QTableWidget* table = setup->table();
        // Goes by the well named in each row and not by the row's number, so the order of the
        // table does not matter. Names are compared as plate locations, not as text. The controls
        // have dose 0 and are passed over, which leaves their cells untouched.
        for (int row = 0; row < table->rowCount(); ++row)
        {
            const QTableWidgetItem* well = table->item(row, TIC50SetupDialog::kWellColumn);
            for (const TDemoWell& demo : TDemoSeries::wells())
            {
                if (well && TWellLocation(well->text()) == TWellLocation(demo.position) && demo.dose > 0)
                {
                    // A cell without an item has nothing to set a text on, so one is made; the
                    // table then owns it.
                    if (!table->item(row, TIC50SetupDialog::kQuantityColumn))
                        table->setItem(row, TIC50SetupDialog::kQuantityColumn, new QTableWidgetItem);
                    table->item(row, TIC50SetupDialog::kQuantityColumn)->setText(QString::number(demo.dose));
                }
            }
        }
        screenshot(setup, QStringLiteral("dose-response-setup"));
        auto* buttons = setup->findChild<QDialogButtonBox*>();
        QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (!ok)
        {
            fail(QStringLiteral("the dose-response set-up has no OK"));
            return QDialog::Rejected;
        }
        ok->click();
        // The dialog's own result is returned, since pressing OK does not prove that it accepted
        // the entries.
        return setup->result();
    }
    // Types the three components as an operator would. regionColourPicker() opens this dialog and
    // compares the region's colour with kRegionColour afterwards, so both sides use the same
    // constant.
    if (auto* picker = qobject_cast<TColorPickerDialog*>(request.dialog))
    {
        // The new colour typed into the fields of the RGB page, shown beside the old one, then OK.
        picker->resize(picker->sizeHint());
        picker->show();
        auto* pages = picker->findChild<QTabWidget*>(QStringLiteral("mTabWidget"));
        // Brings the RGB page to the front so that the picture shows the fields being filled; a
        // picker without that page fails later if it lacks the fields.
        if (QWidget* rgb = pages ? pages->findChild<QWidget*>(QStringLiteral("mRGBWidget")) : nullptr)
            pages->setCurrentWidget(rgb);
        const int components[] = {kRegionColour.red(), kRegionColour.green(), kRegionColour.blue()};
        const char* fields[] = {"mRedEdit", "mGreenEdit", "mBlueEdit"};
        for (int i = 0; i < 3; ++i)
        {
            auto* field = picker->findChild<QLineEdit*>(QLatin1String(fields[i]));
            if (!field)
            {
                fail(QStringLiteral("the colour picker has no %1 field").arg(QLatin1String(fields[i])));
                return QDialog::Rejected;
            }
            field->setText(QString::number(components[i]));
            // The picker is told of each component by hand, as setText() does not count as
            // finished editing.
            emit field->editingFinished();
        }
        QCoreApplication::processEvents();
        // The proof for regionColourPicker() that the colour cell really opened the picker, needed
        // because it may run without pictures.
        mColourPickerOpened = true;
        screenshot(picker, QStringLiteral("colour-picker"));
        picker->mBtnOK->click();
        return picker->result();
    }
    if (request.text.contains(QLatin1String("File already exists. Do you wish to")))
        return 2; // " Overwrite "
    // A question not known here gets its own default, so that a new message does not halt the
    // story. The line on standard error above shows that it was asked.
    return request.defaultResult;
}

// Returns 0 when no step recorded a failure, otherwise 1 with the first reason on standard error.
// mOptions.root must be a folder that can be written to.
int TDemoStory::run()
{
    // Widened to 64 bits before the multiplication, which would overflow an int from about 2.1
    // million seconds on.
    mDeadline = ZarvoClock::MonotonicMs() + qint64(mOptions.limitSeconds) * 1000;
    QDir().mkpath(QFileInfo(mSessionFile).absolutePath());
    // What an earlier run left is removed, because later steps take the mere existence of a file
    // as proof that this run wrote it. The PDFs are removed in report(), when their names are
    // known.
    for (const QString& old : {mSessionFile, mWorklistFile, mCsvFile, mLayoutFile})
        QFile::remove(old);

    // The offline driver plays the recording named after the program outside the wells.
    step(QStringLiteral("the demo plate's recordings: A01-A08 doses 0.03 to 100, B01 and B02 controls"));
    // The file name keeps its extension, so a program called x.exe plays x.exe.RAW.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Done before the window is made, so that the access rights and the recordings are in place
    // when the program starts and looks for them.
    if (const QString problem = TDemoSeries::prepareRoot(mOptions.root, program); !problem.isEmpty())
        fail(problem);
    else
        output(QStringLiteral("recordings"), mOptions.root + QStringLiteral("/Samples"));

    if (mFailure.isEmpty())
    {
        // Designer mode: the report workspace shows the plots, and File > Edit Print Layout is there.
        step(QStringLiteral("Quorla -demo -designer: the main window on the offline driver"));
        mWindow = std::make_unique<TMainWindow>(
            true, nullptr, Qt::WindowFlags(),
            QStringList{QStringLiteral("Quorla"), QStringLiteral("-demo"), QStringLiteral("-designer")});
        mWindow->resize(1400, 900);
        mWindow->show();
        QCoreApplication::processEvents();
        if (!mWindow->acqManager() || !mWindow->acqManager()->isAcquisitionEnabled())
            fail(QStringLiteral("acquisition is not possible in demo mode"));
    }
    // The chain stops at the first step that returns false. Its value is not used, since mFailure
    // also knows of failures that returned nothing, for example a window found outside the screen
    // by the last screenshot of a step.
    if (mFailure.isEmpty())
        acquire() && analyse() && report();

    if (!mFailure.isEmpty())
    {
        std::fprintf(stderr, "quorla_demo: %s\n", qPrintable(mFailure));
        return 1;
    }
    output(QStringLiteral("screenshots"), mShots);
    step(QStringLiteral("done"));
    return 0;
}

// P01 on the scatter heights, P02 on green and side scatter, P03 a green histogram: each axis label clicked
// and the parameter picked in its selector, among the parameters of the run the plot shows.
bool TDemoStory::placePlots()
{
    const struct
    {
        const char* plot;
        const char* x;
        // Null for a histogram: it becomes an empty name, and the loop below passes that axis
        // over.
        const char* y;
    } axes[] = {
        {"P01", "FSC-HLin", "SSC-HLin"}, {"P02", "GRN-HLin", "SSC-HLin"}, {"P03", "GRN-HLin", nullptr}};
    for (const auto& axis : axes)
    {
        TPlotBase* plot = mWindow->assayManager()->findPlot(QLatin1String(axis.plot));
        if (!plot)
            return fail(QStringLiteral("the plot %1 is missing").arg(QLatin1String(axis.plot)));
        for (const bool x : {true, false})
        {
            const QString name = QLatin1String(x ? axis.x : axis.y);
            // An axis that already shows the parameter is left alone. That makes a second call
            // cheap: analyse() calls this again, and where the axes were kept nothing is clicked.
            if (name.isEmpty() || (x ? plot->xParameter() : plot->yParameter()) == name)
                continue;
            const QPointF label = (x ? plot->xLabelRect() : plot->yLabelRect()).center();
            mouse(plot, QEvent::MouseButtonPress, label);
            mouse(plot, QEvent::MouseButtonRelease, label);
            QPushButton* button = nullptr;
            // The selector opens as a window of its own and not as a child of the plot, so it is
            // sought among the visible top-level windows. Its buttons carry the parameter's name
            // as their object name.
            for (QWidget* top : QApplication::topLevelWidgets())
            {
                if (top->isVisible() && qobject_cast<TParameterSelector*>(top))
                    button = top->findChild<QPushButton*>(name);
            }
            if (!button)
                return fail(QStringLiteral("the %1 label of %2 offers no %3")
                                .arg(x ? QStringLiteral("X") : QStringLiteral("Y"), plot->plotName(), name));
            button->click();
            QCoreApplication::processEvents();
            // The axis is read back from the plot, because a click that was taken does not show
            // that the parameter was.
            if ((x ? plot->xParameter() : plot->yParameter()) != name)
                return fail(QStringLiteral("%1 did not take %2").arg(plot->plotName(), name));
        }
    }
    return true;
}

// Fills in the worklist, saves it and runs it to its end. It returns true when the worklist has
// ended and nothing had failed up to then. The window must be shown and able to acquire, which
// run() checks first.
bool TDemoStory::acquire()
{
    TAcqManager* manager = mWindow->acqManager();
    TTabWidget* tabs = mWindow->modeTabs();
    step(QStringLiteral("\"Acquire\""));
    // The mode tabs live in the data dock: Tools shows it when it is hidden.
    if (!mWindow->dataDock()->isVisible())
        mWindow->actionShowFCSFileList->trigger();
    tabs->setCurrentIndex(tabNamed(tabs, QStringLiteral("Acquire")));
    QCoreApplication::processEvents();
    step(QStringLiteral("Application > Worklist Editor: mark A01-A08, B01, B02 with sample IDs and %1 events")
             .arg(TDemoSeries::kEvents));
    mWindow->actionWorklist_Editor->trigger();
    TTrovlaneDialog* editor = mWindow->worklistEditor();
    TTrayView* tray = editor ? editor->findChild<TTrayView*>() : nullptr;
    if (!editor || !tray)
        return fail(QStringLiteral("the worklist editor did not open"));
    for (const TDemoWell& well : TDemoSeries::wells())
    {
        const TWellLocation at(well.position);
        // The well clicked on the plate, then "Acquire this sample".
        tray->selectWell(at.row(), at.column());
        QCoreApplication::processEvents();
        if (!editor->cbAcquire->isEnabled())
            return fail(QStringLiteral("the editor cannot mark %1").arg(well.position));
        // The box is clicked only when it is clear, since a click on a marked one would take the
        // well out again.
        if (!editor->cbAcquire->isChecked())
            editor->cbAcquire->click();
        editor->mSampleID->setText(well.sampleId);
        emit editor->mSampleID->editingFinished();
        editor->mEvents->setText(QString::number(TDemoSeries::kEvents));
        emit editor->mEvents->editingFinished();
        // Read back from the worklist and not from the fields, which would show the typed text
        // even if the editor had not taken it.
        const TSampleContainer* sample = editor->worklist()->sample(at.row(), at.column());
        if (!sample || sample->sampleID != well.sampleId || sample->eventsToAcquire != TDemoSeries::kEvents)
            return fail(
                QStringLiteral("the editor did not take %1's sample ID and events").arg(well.position));
    }
    screenshot(editor, QStringLiteral("worklist-editor-series"));

    step(QStringLiteral("Save: the worklist file"));
    // The file question this raises is answered with mWorklistFile through its title.
    editor->btSave->click();
    if (!QFileInfo::exists(mWorklistFile))
        return fail(QStringLiteral("the worklist was not saved"));
    output(QStringLiteral("worklist XML"), mWorklistFile);

    step(QStringLiteral("Run Worklist"));
    // The questions that come up before the start, such as which worklist to run, the session file
    // and the position for the settings, are answered in answer(). The wait then covers the time
    // until the manager reports the worklist as running.
    editor->btRunWorklist->click();
    if (!waitFor(QStringLiteral("the worklist to start"), [manager] { return manager->isWorklistRunning(); }))
        return false;
    output(QStringLiteral("session file (acquiring)"), mSessionFile);

    // Demo mode pauses before every sample for the next recording: the operator resumes.
    TAcqRunControls* controls = manager->runControls();
    int samplesStarted = 0;
    bool shotDuringRun = false;
    bool plotsPlaced = false;
    QString lastWell;
    // Each round waits for something to do, does that one thing and looks again. The flags make
    // the plots and the picture happen once each, while resuming happens at each pause.
    while (manager->isWorklistRunning())
    {
        const bool waited = waitFor(
            QStringLiteral("the worklist to go on"),
            [&]
            {
                QString well;
                if (manager->assayEngine())
                    manager->assayEngine()->GetCurrentWellNo(well);
                well = well.trimmed();
                // A sample counts as started when the well's name changes while a protocol runs.
                // With A01, A02, A03 and A04 reported in turn, samplesStarted goes from 1 to 4;
                // the same name seen again in later rounds adds nothing.
                if (!well.isEmpty() && well != lastWell && manager->isProtocolRunning())
                {
                    lastWell = well;
                    ++samplesStarted;
                    step(QStringLiteral("acquiring %1").arg(well));
                }
                // The reasons to wake up are the ones handled below: the end, the first gated
                // events, a pause that can be resumed, and the fourth sample past half of its
                // events, which is more than 1000 of 2000. A reason added here needs its branch
                // below, or the loop would spin without waiting.
                return !manager->isWorklistRunning() ||
                       (!plotsPlaced && samplesStarted >= 1 && manager->liveRun() && manager->gatedCount() > 0) ||
                       (manager->isWorklistPaused() && controls->mResumeWorklistAction->isEnabled()) ||
                       (!shotDuringRun && samplesStarted >= 4 && manager->liveRun() &&
                        manager->gatedCount() > TDemoSeries::kEvents / 2);
            });
        if (!waited)
            return false;
        if (!manager->isWorklistRunning())
            break;
        if (!plotsPlaced && manager->liveRun() && manager->gatedCount() > 0)
        {
            // The first sample's events arrive: the plots' axes picked from the live run's parameters.
            plotsPlaced = true;
            // Not done earlier because the selectors offer the parameters of the run a plot shows,
            // and there is no such run before the first events.
            step(QStringLiteral("the plots' axis labels: P01 FSC-HLin by SSC-HLin, P02 GRN-HLin by SSC-HLin, "
                                "P03 a GRN-HLin histogram"));
            if (!placePlots())
                return false;
            continue;
        }
        if (!shotDuringRun && samplesStarted >= 4 && !manager->isWorklistPaused())
        {
            shotDuringRun = true;
            screenshot(mWindow.get(), QStringLiteral("acquire-during-run"));
            continue;
        }
        if (manager->isWorklistPaused())
        {
            controls->mResumeWorklistAction->trigger();
            // Waits until the pause is really over, so that the next round does not resume the
            // same pause twice. The end of the worklist counts as well, or the last sample could
            // leave this waiting until the deadline.
            waitFor(QStringLiteral("the worklist to resume"),
                    [manager] { return !manager->isWorklistPaused() || !manager->isWorklistRunning(); });
        }
    }
    // Catches what returned nothing in the loop, such as a failed picture or a resume that timed
    // out.
    if (!mFailure.isEmpty())
        return false;
    step(QStringLiteral("the worklist has ended"));
    screenshot(mWindow.get(), QStringLiteral("acquire-after-run"));
    output(QStringLiteral("session file"), mSessionFile);
    return true;
}

// The commands are found among all descendants of the plot's plotter. A missing plot, plotter or
// command gives null, which click() reports under the command's name.
QAction* TDemoStory::plotAction(TPlotBase* plot, const QString& text)
{
    return plot && plot->plotter() ? actionNamed(plot->plotter()->findChildren<QAction*>(), text) : nullptr;
}

// Plays the receiving half of a drag at the middle of the plot. As in a real one, the drop is sent
// only after the plot has accepted the entry. The data stays with the caller, who must keep it
// alive during the call.
bool TDemoStory::drop(TPlotBase* plot, const QMimeData* data)
{
    const QPointF at(plot->width() / 2.0, plot->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &dropped);
    return dropped.isAccepted();
}

// Changes the metric through the list's own editor, as an operator would, and returns true only
// when the method itself has the new value. The method must already have a statistic, since its
// row in the list is the one edited.
bool TDemoStory::chooseMetric(TAnalysisMethod* method, int metric)
{
    TAssayManager* workspace = mWindow->assayManager();
    TAnalysisTreeView* view = workspace->analysisTreeView();
    TAnalysisTreeModel* model = workspace->analysisTreeModel();
    const QModelIndex index =
        model && method->statsItem() ? model->indexForItem(method->statsItem()) : QModelIndex();
    if (!view || !index.isValid())
        return fail(QStringLiteral("the Analysis Methods list shows no metric of the method"));
    // Scrolled into view and made current first, because the editor is opened over the row's place
    // in the viewport, where it is then looked for.
    view->scrollTo(index);
    view->setCurrentIndex(index);
    view->edit(index);
    QCoreApplication::processEvents();
    auto* combo = view->viewport()->findChild<QComboBox*>();
    const int at = combo ? combo->findText(TAnalysisMethod::metricDisplayName(metric)) : -1;
    if (at < 0)
        return fail(QStringLiteral("the metric list offers no %1").arg(TAnalysisMethod::metricDisplayName(metric)));
    combo->setCurrentIndex(at);
    // Setting the index from code does not count as a choice by the user, so activated is sent by
    // hand.
    emit combo->activated(at);
    // Return closes the editor, as the user's key does.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(combo, &press);
    QCoreApplication::processEvents();
    if (method->metric() != metric)
        return fail(QStringLiteral("the method's metric is not %1").arg(TAnalysisMethod::metricDisplayName(metric)));
    return true;
}

// Needs the region list open, which analyse() sees to beforehand. The column is found by its
// heading and the row by the region's name, so neither depends on their order; -1 stands for not
// found, and each search stops at its first match.
bool TDemoStory::regionColourPicker(TRegion* region)
{
    QTableWidget* table = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
    {
        if (top->isVisible() && qobject_cast<TRegionListDialog*>(top))
            table = top->findChild<QTableWidget*>();
    }
    int colour = -1;
    for (int c = 0; table && c < table->columnCount() && colour < 0; ++c)
    {
        if (table->horizontalHeaderItem(c) && table->horizontalHeaderItem(c)->text().trimmed() == QLatin1String("Color"))
            colour = c;
    }
    int row = -1;
    for (int r = 0; table && r < table->rowCount() && row < 0; ++r)
    {
        if (table->item(r, 0) && table->item(r, 0)->text().trimmed() == region->name())
            row = r;
    }
    if (colour < 0 || row < 0)
        return fail(QStringLiteral("the region list shows no colour of %1").arg(region->name()));
    // The picker opens through the dialog seam, where its picture is taken.
    table->setCurrentCell(row, colour);
    // Starts editing the colour cell, which is what opens the picker; answer() fills it in and
    // closes it. The events are then processed so that the chosen colour has reached the region
    // before it is checked.
    table->edit(table->model()->index(row, colour));
    QCoreApplication::processEvents();
    if (!mColourPickerOpened || (mOptions.pictures && !QFileInfo::exists(mShots + QStringLiteral("/colour-picker.png"))))
        return fail(QStringLiteral("the region list's colour cell opened no colour picker"));
    if (region->color() != kRegionColour)
        return fail(QStringLiteral("the region %1 is %2, not %3, after the picker")
                        .arg(region->name(), region->color().name(), kRegionColour.name()));
    step(QStringLiteral("region %1's colour: %2").arg(region->name(), region->color().name()));
    return true;
}

namespace
{
void mouse(TPlotBase* plot, QEvent::Type type, const QPointF& at)
{
    // Qt reports the buttons still down after the event. On a release the left button is no longer
    // among them, while a press and a move have it held; without it a move would look like mere
    // hovering.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, plot->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &event);
    QCoreApplication::processEvents();
}

// Null when the plot does not show the region or shows it as something other than a rectangle.
// dragRectangle() asks again after each drag and does not hold on to an adapter.
TRectRegionAdapter* rectAdapter(TPlotBase* plot, TRegion* region)
{
    for (TAbstractRegionAdapter* adapter : plot->regionAdapters())
    {
        if (adapter->region() == region)
            return dynamic_cast<TRectRegionAdapter*>(adapter);
    }
    return nullptr;
}

// The rectangle's corners in the parameters' own units: the local frame is anchored at the middle of the
// bottom edge, in fractions of the axis ranges.
TDemoRectangle cornersOf(TRectRegion* rect)
{
    // The first corner stores left and top, the second right and bottom, with the larger value at
    // the top. Crossing them gives the lower left and upper right points, so the result reads
    // left, right, bottom, top in rising order.
    const TRectGeometry& g = rect->rect();
    const QTransform& frame = rect->frames().frame;
    const QPointF low = frame.map(QPointF(g.topLeft.x(), g.bottomRight.y()));
    const QPointF high = frame.map(QPointF(g.bottomRight.x(), g.topLeft.y()));
    return {low.x(), high.x(), low.y(), high.y()};
}
} // namespace

// Moves a selected rectangle to the given corners by mouse alone: once as a whole, then by two
// opposite handles. A region just made is selected, which is why analyse() calls this straight
// after making one. It returns false when the selection is lost or a corner ends more than two
// pixels off.
bool TDemoStory::dragRectangle(TPlotBase* plot, TRegion* region, const TDemoRectangle& corners)
{
    auto* rect = dynamic_cast<TRectRegion*>(region);
    TRectRegionAdapter* adapter = rect ? rectAdapter(plot, region) : nullptr;
    if (!adapter || !adapter->isSelected())
        return fail(QStringLiteral("the rectangle %1 is not selected on %2").arg(region->name(), plot->plotName()));
    plot->updateMapping();
    const QTransform& pixel = plot->mapping();
    // A new rectangle stands at the axis' start, part of it off the plot: its right edge drags it across
    // until its middle is the target's, then its top left and bottom right handles go to the corners.
    const struct
    {
        // Both ends are functions of the present corners, because each drag starts where the one
        // before left the rectangle.
        std::function<QPointF(const TDemoRectangle&)> from;
        std::function<QPointF(const TDemoRectangle&)> to;
    } drags[] = {
        {[&](const TDemoRectangle& now) { return pixel.map(QPointF(now.x1, (now.y0 + now.y1) / 2)); },
         [&](const TDemoRectangle& now) {
             // The right edge moves by the distance between the two middles. A rectangle from -100
             // to 100 with a target from 400 to 1000 gives (1400 - 0) / 2 = 700, so the edge goes
             // from 100 to 800 and the rectangle lies at 600 to 800, its middle at 700 like the
             // target's.
             return pixel.map(QPointF(now.x1 + (corners.x0 + corners.x1 - now.x0 - now.x1) / 2, (now.y0 + now.y1) / 2));
         }},
        {[&](const TDemoRectangle& now) { return pixel.map(QPointF(now.x0, now.y1)); },
         [&](const TDemoRectangle&) { return pixel.map(QPointF(corners.x0, corners.y1)); }},
        {[&](const TDemoRectangle& now) { return pixel.map(QPointF(now.x1, now.y0)); },
         [&](const TDemoRectangle&) { return pixel.map(QPointF(corners.x1, corners.y0)); }},
    };
    for (const auto& drag : drags)
    {
        const TDemoRectangle now = cornersOf(rect);
        const QPointF from = drag.from(now);
        const QPointF to = drag.to(now);
        mouse(plot, QEvent::MouseButtonPress, from);
        // Four moves, at a quarter, half, three quarters and the whole way, so that the plot sees
        // a drag and not a jump; the last one is already at the point of release.
        for (int step = 1; step <= 4; ++step)
            mouse(plot, QEvent::MouseMove, from + (to - from) * step / 4.0);
        mouse(plot, QEvent::MouseButtonRelease, to);
        // A release leaves the region selected, but no longer pressed.
        if (!rectAdapter(plot, region) || !rectAdapter(plot, region)->isSelected())
            return fail(QStringLiteral("%1 was let go of on %2").arg(region->name(), plot->plotName()));
    }
    // Where the drags left it, to the pixel: what the statistics count.
    const TDemoRectangle shown = cornersOf(rect);
    // Seventeen significant digits give back a double exactly, so the statistics can be worked out
    // again from these printed bounds.
    std::printf("region %s: %s %.17g to %.17g, %s %.17g to %.17g\n", qPrintable(region->name()),
                qPrintable(plot->xParameter()), shown.x0, shown.x1, qPrintable(plot->yParameter()), shown.y0,
                shown.y1);
    std::fflush(stdout);
    // The size of one pixel in the parameter's units, as the difference of two neighbouring
    // points, so that the mapping's offset cancels out. The absolute value is needed because
    // pixels count downwards while the axis goes up.
    const double xPixel = std::abs(plot->inverseMapping().map(QPointF(1, 0)).x() - plot->inverseMapping().map(QPointF(0, 0)).x());
    const double yPixel = std::abs(plot->inverseMapping().map(QPointF(0, 1)).y() - plot->inverseMapping().map(QPointF(0, 0)).y());
    // A mouse drag lands on pixels, so the corners cannot be met exactly. With an axis of 10000
    // units over 400 pixels, one pixel is 25 units and a corner may be 50 off.
    if (std::abs(shown.x0 - corners.x0) > 2 * xPixel || std::abs(shown.x1 - corners.x1) > 2 * xPixel ||
        std::abs(shown.y0 - corners.y0) > 2 * yPixel || std::abs(shown.y1 - corners.y1) > 2 * yPixel)
        return fail(QStringLiteral("the drags left %1 elsewhere").arg(region->name()));
    return true;
}

// The caller owns the data returned and has to delete it. It is null when the region is not a
// rectangle. The region must still be selected, as dragRectangle() leaves it.
QMimeData* TDemoStory::pickUp(TPlotBase* plot, TRegion* region)
{
    // Pressed inside, the selected region is what a drag would carry.
    auto* rect = dynamic_cast<TRectRegion*>(region);
    if (!rect)
        return nullptr;
    const TDemoRectangle corners = cornersOf(rect);
    const QPointF inside = plot->mapping().map(QPointF((corners.x0 + corners.x1) / 2, (corners.y0 + corners.y1) / 2));
    mouse(plot, QEvent::MouseButtonPress, inside);
    // Asked for between press and release, while the region is held. No move is sent, so the
    // rectangle stays where it is.
    QMimeData* data = plot->plotter()->regionDragData();
    mouse(plot, QEvent::MouseButtonRelease, inside);
    return data;
}

// The PDF's pages as pictures beside the screenshots, when poppler's pdftoppm is there.
void TDemoStory::pdfPages(const QString& pdf, const QString& stem)
{
    // These pictures are an extra, so without the tool the story goes on and nothing is reported.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty() || !mOptions.pictures)
        return;
    QProcess process;
    // At 60 dots per inch an A4 page comes out at about 496 x 702 pixels. The last argument is the
    // beginning of the file names, to which the tool adds the page number.
    process.start(tool, {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf,
                         mShots + QLatin1Char('/') + stem});
    // Blocks for up to a minute without turning the event loop, and does not look at the story's
    // deadline. A tool that cannot be started ends here too.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        fail(QStringLiteral("pdftoppm could not render %1").arg(pdf));
}

// Prints what analyse() left: its group must still be current, with the gates and statistics the
// layouts name. The menu command, the layout editor and the preview are all gone through as an
// operator would.
bool TDemoStory::report()
{
    TAssayManager* workspace = mWindow->assayManager();
    TGroupModel* groups = workspace->groupModel();
    auto* analysed = qobject_cast<TAnalysedGroup*>(groups->currentGroup());
    if (!analysed)
        return fail(QStringLiteral("no analysed group is current for the report"));
    // The report of the third well of the series.
    for (TAnalysedGroupItem* item : analysed->analysedItems())
    {
        // A03 has dose 0.3, so by the series' curve 0.05 + 0.75 / (1 + 100), about 5.7 % of its
        // cells, respond.
        if (item->runItem() && TWellLocation(item->runItem()->row(), item->runItem()->column()) ==
                                   TWellLocation(QStringLiteral("A03")))
            groups->setCurrentGroupItem(item);
    }
    QCoreApplication::processEvents();
    // A workspace of another kind has no edit mode, and this part is then left out without a
    // failure.
    if (auto* report = qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(mWindow->templateWorkspace()))
    {
        screenshot(mWindow.get(), QStringLiteral("report-bound-to-A03"));
        step(QStringLiteral("the report workspace's Edit: designer edit mode"));
        QPushButton* edit = report->toolbar() ? report->toolbar()->editButton() : nullptr;
        if (!edit)
            return fail(QStringLiteral("the report workspace has no Edit button"));
        edit->click();
        QCoreApplication::processEvents();
        if (!report->isEditMode())
            return fail(QStringLiteral("the report workspace did not enter edit mode"));
        screenshot(mWindow.get(), QStringLiteral("designer-edit-mode"));
        // The same button leaves edit mode again, so that printing starts from the ordinary view.
        edit->click();
        QCoreApplication::processEvents();
    }

    step(QStringLiteral("File > Edit Print Layout > Body, Import from XML: the print body layout file, the "
                        "sample's line, P01 and P02"));
    {
        // The braces matter: leaving them destroys the file object, which writes out its buffer
        // and closes the file before the editor reads it.
        QFile layout(mLayoutFile);
        if (!layout.open(QIODevice::WriteOnly) || layout.write(kBodyLayout) < 0)
            return fail(QStringLiteral("the layout file %1 could not be written").arg(mLayoutFile));
    }
    output(QStringLiteral("print body layout"), mLayoutFile);
    // The File menu sets its print commands as it opens.
    emit mWindow->menuFile->aboutToShow();
    QMenu* layouts = subMenu(mWindow->menuFile, QStringLiteral("Edit Print Layout"));
    if (!click(layouts ? actionNamed(layouts->actions(), QStringLiteral("Body")) : nullptr,
               QStringLiteral("File > Edit Print Layout > Body")))
        return false;
    // The picture and the click do not show that the layout was taken; the method holding a body
    // template does, and the template preview below depends on it.
    if (!analysed->analysisMethod() || analysed->analysisMethod()->printBodyTemplates().isEmpty())
        return fail(QStringLiteral("the print layout editor kept no body layout"));

    // Every well of the plate printed: the plate's corner selects them all.
    step(QStringLiteral("the plate's wells selected for printing"));
    if (TTableProxyView* plate = workspace->plateView())
        plate->selectAll();
    QCoreApplication::processEvents();

    const struct
    {
        bool templateLayout;
        const char* file;
        const char* shot;
    } previews[] = {{true, "demo-plate-report-template.pdf", "print-preview-template"},
                    {false, "demo-plate-report-custom.pdf", "print-preview-custom"}};
    for (const auto& preview : previews)
    {
        step(QStringLiteral("File > Print Preview, %1 layout: Save as PDF")
                 .arg(preview.templateLayout ? QStringLiteral("template") : QStringLiteral("custom")));
        // Set before the click, because the preview is filled in and closed inside it and answer()
        // reads these members there. Both rounds need all of them, or the second would write over
        // the first one's PDF.
        mPdfFile = mOptions.root + QStringLiteral("/Data/") + QLatin1String(preview.file);
        mPreviewShot = QLatin1String(preview.shot);
        mTemplateLayout = preview.templateLayout;
        QFile::remove(mPdfFile);
        emit mWindow->menuFile->aboutToShow();
        if (!click(mWindow->actionPrint_Preview, QStringLiteral("File > Print Preview")))
            return false;
        // The file was removed above, so one that exists and has content was written by this
        // preview.
        if (!QFileInfo(mPdfFile).isFile() || QFileInfo(mPdfFile).size() == 0)
            return fail(QStringLiteral("the print preview wrote no %1").arg(mPdfFile));
        output(QStringLiteral("report PDF (%1 layout)")
                   .arg(preview.templateLayout ? QStringLiteral("template") : QStringLiteral("custom")),
               mPdfFile);
        pdfPages(mPdfFile, QLatin1String(preview.shot) + QStringLiteral("-page"));
    }
    return true;
}

// Makes the gate and the marker by mouse, then the method's statistic, the dose-response fit and
// the CSV. The order counts: the marker's statistic is taken within the gate, and the fit uses
// that statistic for each well.
bool TDemoStory::analyse()
{
    TAssayManager* workspace = mWindow->assayManager();
    TGroupModel* groups = workspace->groupModel();
    TTabWidget* tabs = mWindow->modeTabs();
    step(QStringLiteral("\"Analyse\""));
    tabs->setCurrentIndex(tabNamed(tabs, QStringLiteral("Analyse")));
    QCoreApplication::processEvents();

    // The session the worklist wrote, with its analysed group and method from the acquisition.
    TAnalysedGroup* analysed = nullptr;
    // Recognised by its number of items, ten like the wells of the series, and by having a source
    // group. If several fit, the last one is used.
    for (TAnalysedGroup* group : groups->analysedGroups())
    {
        if (group->sourceGroup() && group->analysedItems().size() == TDemoSeries::wells().size())
            analysed = group;
    }
    if (!analysed)
        return fail(QStringLiteral("no analysed group holds the ten wells"));
    TAnalysisMethod* method = analysed->analysisMethod();
    if (!method || !method->regionManager() || !method->gateManager() || !method->statTemplate())
        return fail(QStringLiteral("the analysed group has no method"));
    groups->setCurrentGroup(analysed);
    groups->setCurrentGroupItem(analysed->analysedItems().first());
    QCoreApplication::processEvents();

    // The plots keep the axes picked in "Acquire".
    if (!placePlots())
        return false;
    TPlotBase* scatter = workspace->findPlot(QStringLiteral("P01"));
    TPlotBase* green = workspace->findPlot(QStringLiteral("P02"));
    if (!scatter || !green || !scatter->plotter() || !green->plotter())
        return fail(QStringLiteral("the plots P01 and P02 are missing"));

    step(QStringLiteral("P01: New Region > New Rectangle Region \"Scatter\""));
    // Set before the click, as the question for the name is answered while the command runs.
    mNextName = QStringLiteral("Scatter");
    if (!click(plotAction(scatter, QStringLiteral("New Rectangle Region")), QStringLiteral("New Rectangle Region")))
        return false;
    TRegion* cells = method->regionManager()->findRegion(QStringLiteral("Scatter"));
    if (!cells)
    {
        // Gathers what the method has instead and whether the plot belongs to it, so that the
        // message can tell a wrong name from a region made elsewhere.
        QStringList names;
        for (int i = 0; i < method->regionManager()->count(); ++i)
        {
            if (TRegion* region = method->regionManager()->regionAt(i))
                names << region->name();
        }
        TGroupItem* base = scatter->baseGroupItem();
        names << QStringLiteral("plot on %1, method %2")
                     .arg(base ? QStringLiteral("an item") : QStringLiteral("nothing"))
                     .arg(base && base->analysisMethod() == method);
        return fail(
            QStringLiteral("the region Scatter was not made (the method has: %1)").arg(names.join(", ")));
    }
    step(QStringLiteral("P01: Scatter's corners dragged to FSC-HLin %1 to %2, SSC-HLin %3 to %4")
             .arg(kCells.x0).arg(kCells.x1).arg(kCells.y0).arg(kCells.y1));
    if (!dragRectangle(scatter, cells, kCells))
        return false;
    step(QStringLiteral("Scatter dragged from P01 onto P02: the gate \"%1\" on P02").arg(kCellsGate));
    // Owned here, because drop() only lends the data to the plot.
    std::unique_ptr<QMimeData> scatterDrag(pickUp(scatter, cells));
    if (!scatterDrag || !drop(green, scatterDrag.get()))
        return fail(QStringLiteral("P02 took no gate from the region Scatter"));
    // Compared by pointer further down as well, when the method's control gate is checked to be
    // this very one.
    TGate* cellsGate = green->gate();
    if (!cellsGate || cellsGate->name() != kCellsGate)
        return fail(QStringLiteral("P02 is not gated on %1").arg(kCellsGate));

    step(QStringLiteral("P02: New Stat Marker > New Rectangle Stat Marker \"Green\" "
                        "with Count, %Gated and Mean through the new-stat dialog"));
    mNextName = QStringLiteral("Green");
    if (!click(plotAction(green, QStringLiteral("New Rectangle Stat Marker")),
               QStringLiteral("New Rectangle Stat Marker")))
        return false;
    TRegion* responding = method->regionManager()->findRegion(QStringLiteral("Green"));
    if (!responding)
        return fail(QStringLiteral("the stat marker Green was not made"));
    step(QStringLiteral("P02: Green's corners dragged to GRN-HLin %1 to %2, SSC-HLin %3 to %4")
             .arg(kResponding.x0).arg(kResponding.x1).arg(kResponding.y0).arg(kResponding.y1));
    if (!dragRectangle(green, responding, kResponding))
        return false;
    for (TPlotBase* plot : workspace->plotList())
    {
        if (plot)
            plot->redraw();
    }
    screenshot(mWindow.get(), QStringLiteral("analyse-regions-and-gates"));

    step(QStringLiteral("Tools > Region List and Gate List"));
    // The region list must be visible before regionColourPicker() is called, which searches the
    // visible windows for it.
    mWindow->actionShowRegionList->trigger();
    mWindow->actionShowGateList->trigger();
    QCoreApplication::processEvents();
    step(QStringLiteral("Region List: the colour cell of Scatter, the colour picker: R %1, G %2, B %3 typed, OK")
             .arg(kRegionColour.red()).arg(kRegionColour.green()).arg(kRegionColour.blue()));
    if (!regionColourPicker(cells))
        return false;
    for (QWidget* top : QApplication::topLevelWidgets())
    {
        if (top->isVisible() && top->inherits("TRegionListDialog"))
            screenshot(top, QStringLiteral("region-list"));
        else if (top->isVisible() && top->inherits("TGateListDialog"))
            screenshot(top, QStringLiteral("gate-list"));
    }

    // The method's metric: the responding share of the cells, per well.
    step(QStringLiteral("Green dragged from P02 onto the analysed group: the method's statistic, "
                        "in the Analysis Methods list its metric Percent"));
    std::unique_ptr<QMimeData> greenDrag(pickUp(green, responding));
    // Row and column -1 with a parent index mean, in Qt's models, a drop on that entry itself and
    // not between two entries.
    if (!greenDrag || !groups->dropMimeData(greenDrag.get(), Qt::CopyAction, -1, -1, groups->indexForItem(analysed)))
        return fail(QStringLiteral("the analysed group took no statistic from the region Green"));
    // The percentage has to be taken among the cells inside Scatter, so that the debris outside
    // does not lower it; a method with another control gate would give different values for each
    // well.
    if (!method->statGate() || method->controlGate() != cellsGate)
        return fail(QStringLiteral("the method's statistic is not Green within %1").arg(kCellsGate));
    if (!chooseMetric(method, TAnalysisMethod::kPercent))
        return false;

    step(QStringLiteral("the dose-response tab: Setup, the doses of A01-A08 entered"));
    TIC50Frame* doses = workspace->ic50Frame();
    if (!doses)
        return fail(QStringLiteral("the workspace has no dose-response tab"));
    // Tools > Show Pie Legend opens the workspace's display tabs; the dose-response one is "IC-50".
    if (!doses->isVisible() && !mWindow->pieLegendPanel()->isVisible())
        mWindow->pieLegendAction()->trigger();
    // Climbs to the nearest tab widget above the frame and turns it to the frame's page, so that
    // the fit is visible when its picture is taken.
    for (QWidget* parent = doses->parentWidget(); parent; parent = parent->parentWidget())
    {
        if (auto* tabs = qobject_cast<QTabWidget*>(parent))
        {
            tabs->setCurrentIndex(tabs->indexOf(doses));
            break;
        }
    }
    QCoreApplication::processEvents();
    doses->ecRadio()->click();
    // The doses are typed in by answer() while this click runs. The radio button is set before it,
    // so the set-up starts from that choice.
    doses->setupButton()->click();
    QCoreApplication::processEvents();
    // All three are needed: the group has a fit, the tab is not showing an older state, and the
    // concentration has been written into its field.
    if (!waitFor(QStringLiteral("the dose-response fit"),
                 [analysed, doses] {
                     return analysed->isFitted() && !doses->isStale() &&
                            !doses->concentrationEdit()->text().isEmpty();
                 }))
    {
        // What the tab had, to tell why no fit came.
        mFailure += QStringLiteral(" (fitting %1, %2 points, the tab shown %3)")
                        .arg(groups->isCurveFitting())
                        .arg(analysed->curvePoints().size())
                        .arg(doses->isVisible()) +
                    [analysed]
        {
            QString text;
            for (const QPointF& p : analysed->curvePoints())
                text += QStringLiteral(" %1:%2").arg(p.x()).arg(p.y());
            return text;
        }();
        return false;
    }
    const QString shown = doses->concentrationEdit()->text();
    std::printf("IC50: %s\n", qPrintable(shown));
    // The fitted responses are percentages and the series' shares are fractions, hence the factor
    // 100: the series reads 5, 80 and 3. The midpoint is a dose and is not scaled.
    std::printf("fit: bottom %.4g top %.4g midpoint %.4g (the series: %.4g %.4g %.4g)\n",
                analysed->lowDoseResponse(), analysed->highDoseResponse(), analysed->midpoint(),
                TDemoSeries::kBottom * 100, TDemoSeries::kTop * 100, TDemoSeries::kMidpoint);
    std::fflush(stdout);
    screenshot(mWindow->pieLegendPanel(), QStringLiteral("dose-response"));

    step(QStringLiteral("Tools > the statistics panels; Export CSV of the analysed group's statistics"));
    for (auto* panel : mWindow->findChildren<TFloatingPanel*>())
    {
        if (panel->inherits("TStatItemTablePanel") || panel->inherits("TStatRunItemPanel"))
        {
            // Triggered only for a hidden panel, since the action switches between shown and
            // hidden and would close an open one.
            if (panel->showHideAction() && !panel->isVisible())
                panel->showHideAction()->trigger();
        }
    }
    QCoreApplication::processEvents();
    auto* runStats = mWindow->findChild<TStatRunItemPanel*>();
    if (!runStats)
        return fail(QStringLiteral("the statistics run panel is missing"));
    screenshot(runStats, QStringLiteral("statistics-run-panel"));
    if (auto* itemStats = mWindow->findChild<TStatItemTablePanel*>())
        screenshot(itemStats, QStringLiteral("statistics-item-panel"));
    auto* exportButton = runStats->findChild<QPushButton*>(QStringLiteral("exportCsvButton"));
    if (!exportButton || !exportButton->isEnabled())
        return fail(QStringLiteral("the statistics run panel's Export To CSV cannot be clicked"));
    // The question for the file name is answered with mCsvFile through the title "Export CSV".
    // run() removed any older file, so the check below shows that this click wrote it.
    exportButton->click();
    if (!QFileInfo::exists(mCsvFile))
        return fail(QStringLiteral("the statistics CSV was not written"));
    output(QStringLiteral("statistics CSV"), mCsvFile);
    return true;
}
