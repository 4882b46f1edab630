// The trace window as the main window hosts it, after a few diagnostic lines.
#include "TScreenRegistry.h"

#include "acq/TEventLogger.h"
#include "model/TEventLog.h"

#include <QMainWindow>

namespace
{
// Holds the trace for as long as the window lives; gEventLog falls back when both go.
class TTraceWindow : public QMainWindow
{
public:
    TTraceWindow()
    {
        setWindowTitle(QStringLiteral("Event Log"));
        setCentralWidget(new TEventLogger(this, &mLog));
        resize(400, 600);
    }
    ~TTraceWindow() override { mLog.setLogger(nullptr); }

private:
    TEventLog mLog;
};

TScreenRegistry::Add traceWindow("plots", "trace-window",
                                 []
                                 {
                                     auto* window = new TTraceWindow;
                                     traceLine(QStringLiteral("Cannot create directory C:/Zarvo/Data/2026-12-18"));
                                     gEventLog->log("Gate parser error at 7: [R1] AND (R2");
                                     gEventLog->log("plot rect ", QRect(48, 12, 340, 310));
                                     gEventLog->log("layout cell ", QSizeF(235.5, 180.25));
                                     gEventLog->log("drop at ", QPoint(120, 88));
                                     traceLine(QStringLiteral("Instrument driver could not be created: offline "
                                                              "driver selected"));
                                     return window;
                                 });
} // namespace
