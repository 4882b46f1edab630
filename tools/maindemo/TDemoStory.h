// The demo's story, told through the real main window as a user would tell it: in "Acquire" the worklist
// editor marks the demo plate's wells, saves the worklist and runs it into a session file; in "Analyse" the
// method gets its regions, gate and statistics, the analysed group its doses, and the statistics go out as
// CSV. Dialogs are answered through the dialog seam. Each step is printed, and where each output is.
#pragma once

#include "TDemoSeries.h"

#include "kit/TDialogRunner.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMimeData;
class QWidget;
class TAnalysisMethod;
class TMainWindow;
class TPlotBase;
class TRegion;

// A rectangle in the parameters' own units: x from x0 to x1, y from y0 to y1.
struct TDemoRectangle
{
    double x0, x1, y0, y1;
};

// The method's regions on the demo plate: cells on FSC-HLin and SSC-HLin, responding cells on GRN-HLin and
// SSC-HLin.
constexpr TDemoRectangle kCells{1000.0, 8000.0, 300.0, 4000.0};
constexpr TDemoRectangle kResponding{800.0, 8000.0, 300.0, 4000.0};

struct TDemoOptions
{
    QString root;          // ZARVO_ROOT
    double timeScale = 10; // instrument waits and playback run this many times faster
    int limitSeconds = 240;
    // Screenshots and the PDFs' page pictures; off, the story's own drawing stays out of what is timed.
    bool pictures = true;
    // Told each step as it begins, before it is printed.
    std::function<void(const QString&)> onStep;
};

class TDemoStory : public QObject
{
    Q_OBJECT

public:
    explicit TDemoStory(const TDemoOptions& options);
    ~TDemoStory() override;

    // The exit code: 0 when every step was done.
    int run();

private:
    bool acquire();
    bool analyse();
    bool report();
    void pdfPages(const QString& pdf, const QString& stem);
    // The rectangle's top left and bottom right handles dragged with the mouse to the corners; printed where
    // they landed.
    bool dragRectangle(TPlotBase* plot, TRegion* region, const TDemoRectangle& corners);
    // A press inside the region on its plot: what dragging it away carries.
    static QMimeData* pickUp(TPlotBase* plot, TRegion* region);
    bool placePlots();
    // A command of the plot's menus, by its text.
    static QAction* plotAction(TPlotBase* plot, const QString& text);
    // What dropping a drag's data on the plot does; whether the plot took it.
    static bool drop(TPlotBase* plot, const QMimeData* data);
    // The metric picked in the Analysis Methods list, where the method shows it.
    bool chooseMetric(TAnalysisMethod* method, int metric);
    // The colour cell of the region list's region clicked: the colour picker, the region's new colour.
    bool regionColourPicker(TRegion* region);

    void step(const QString& text);
    void output(const QString& what, const QString& path);
    bool fail(const QString& why);
    bool waitFor(const QString& what, const std::function<bool()>& done);
    bool click(QAction* action, const QString& name);
    void screenshot(QWidget* widget, const QString& name);
    int answer(TDialogRunner::Request& request);

    TDemoOptions mOptions;
    std::unique_ptr<TScopedDialogHandler> mDialogs;
    std::unique_ptr<TMainWindow> mWindow;
    QString mSessionFile;
    QString mWorklistFile;
    QString mCsvFile;
    QString mLayoutFile;
    QString mShots;
    QString mFailure;
    // The name the next region or marker is given when the program asks.
    QString mNextName;
    // The print preview's layout and the PDF it saves.
    bool mTemplateLayout = true;
    QString mPdfFile;
    QString mPreviewShot;
    qint64 mDeadline = 0;
    int mScreenshots = 0;
    bool mColourPickerOpened = false;
};
