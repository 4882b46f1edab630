// The main window's print preview over six runs of a plate, as a technician opens it: the template layout
// (a block of two plots per run, the well in their corners) and the custom layout (three runs a page, two
// of the three plots checked).
#include "TScreenRegistry.h"

#include "tools/report/ReportRuns.h"

#include "report/TPrintPreviewDialog.h"
#include "shell/TMainWindow.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <memory>

namespace
{
// The window the preview prints through; a base of the preview so that it outlives the dialog's own
// destruction, which still reaches the window's printer.
struct TPlateWindow
{
    std::unique_ptr<TMainWindow> mPlateWindow;
};

class TPlatePreview : private TPlateWindow, public TPrintPreviewDialog
{
public:
    explicit TPlatePreview(std::unique_ptr<TMainWindow> plateWindow)
        : TPlateWindow{std::move(plateWindow)}
        , TPrintPreviewDialog(nullptr, mPlateWindow->printer())
    {
        connect(this, &TPrintPreviewDialog::paintRequested, mPlateWindow.get(),
                &TMainWindowBase::slotPrintPreviewRequested);
    }
};

QWidget* makePreview(bool custom)
{
    // The program's lock and instance are this process's own; its settings and runs live in a folder of
    // their own.
    if (!qEnvironmentVariableIsSet("ZARVO_IPC_NAMESPACE"))
        qputenv("ZARVO_IPC_NAMESPACE", QByteArray("qs") + QByteArray::number(QCoreApplication::applicationPid()) + "_");
    static QTemporaryDir root;
    const QByteArray previous = qgetenv("ZARVO_ROOT");
    qputenv("ZARVO_ROOT", root.path().toLocal8Bit());
    const QString plate = root.filePath(QStringLiteral("plate.fcs"));
    const QStringList plots{QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03")};
    std::unique_ptr<TMainWindow> window;
    QString error;
    if (reportruns::writePlate(plate, 6, 3000))
    {
        window = reportruns::openWindow(false);
        if (!reportruns::analyseRuns(*window, plate, QString(), plots.mid(0, 2), error))
            qWarning("report runs: %s", qPrintable(error));
    }
    qputenv("ZARVO_ROOT", previous);
    if (!window)
        return nullptr;
    auto* preview = new TPlatePreview(std::move(window));
    preview->documentName = QStringLiteral("plate");
    preview->setTemplateLayoutAvailable(true);
    preview->setPlotList(plots, {plots.last()});
    preview->setUseTemplateLayout(!custom);
    preview->setSamplesPerPage(custom ? 3 : 1);
    preview->setIncludeStatsEnabled(true);
    preview->setIncludeStats(true);
    preview->resize(1000, 720);
    preview->setAttribute(Qt::WA_DontShowOnScreen);
    preview->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return preview;
}

TScreenRegistry::Add previewRunsTemplate("report", "print-preview-runs-template", [] { return makePreview(false); });
TScreenRegistry::Add previewRunsCustom("report", "print-preview-runs-custom", [] { return makePreview(true); });
} // namespace
