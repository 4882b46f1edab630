// quorla_report: opens an FCS file's runs in the main window (off screen), analyses them with a method
// document, selects every run on the plate and prints them as the print preview's Save as PDF does.
#include "ReportRuns.h"

#include "kit/TAccessRights.h"
#include "kit/TDialogRunner.h"
#include "kit/TToolPlatform.h"
#include "model/TAnalysedGroup.h"
#include "regions/TAnalysisMethod.h"
#include "report/TPrintPreviewDialog.h"
#include "shell/TMainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialogButtonBox>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTextStream>

// The dialog handler is set up first, then the window is opened, the runs are analysed and the
// preview action is triggered. The preview calls back into the handler, which makes the choices
// and starts the output, so most options take effect there and not in the straight run of this
// function.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the choice has
    // to come before it.
    chooseToolPlatform();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints the runs of FCS.fcs analysed with METHOD.zpk to OUT.pdf through the main window's print preview.\n"
        "Exit status: 0 written, 1 an input could not be read or nothing was written, 2 usage."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("METHOD.zpk"), QStringLiteral("the method document"));
    parser.addPositionalArgument(QStringLiteral("FCS.fcs"), QStringLiteral("the runs"));
    parser.addPositionalArgument(QStringLiteral("OUT.pdf"), QStringLiteral("the PDF written"));
    const QCommandLineOption layoutOption(QStringLiteral("layout"), QStringLiteral("template, custom or classic"),
                                          QStringLiteral("kind"), QStringLiteral("template"));
    const QCommandLineOption samplesOption(QStringLiteral("samples-per-page"), QStringLiteral("custom layout"),
                                           QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption rowsOption(QStringLiteral("rows-per-sample"), QStringLiteral("custom layout"),
                                        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption plotsOption(QStringLiteral("plots"), QStringLiteral("plot names, comma separated"),
                                         QStringLiteral("names"), QStringLiteral("P01,P02"));
    const QCommandLineOption statsOption(QStringLiteral("stats"), QStringLiteral("include the statistics table"));
    const QCommandLineOption roleOption(QStringLiteral("role"), QStringLiteral("Operator or Administrator"),
                                        QStringLiteral("role"), QStringLiteral("Operator"));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("page size WxH in device units"),
                                        QStringLiteral("size"));
    const QCommandLineOption marginsOption(QStringLiteral("no-margins"), QStringLiteral("print to the page edges"));
    const QCommandLineOption printOption(QStringLiteral("print"),
                                         QStringLiteral("OK in the preview: print on the printer, to OUT.pdf"));
    const QCommandLineOption previewOption(
        QStringLiteral("preview-page"),
        QStringLiteral("turn the preview to page n and write what it paints for that page (all pages counted)"),
        QStringLiteral("n"));
    const QCommandLineOption turnOption(
        QStringLiteral("turn-through"),
        QStringLiteral("with --preview-page: first click Next page to the last page and Previous page back to "
                       "the first, each turn's pages made and shown"));
    const QCommandLineOption cancelOption(QStringLiteral("cancel-after"),
                                          QStringLiteral("press Cancel once n samples are painted"),
                                          QStringLiteral("n"));
    const QCommandLineOption headerOption(QStringLiteral("header"),
                                          QStringLiteral("a page header layout, 60 high, of one text box"),
                                          QStringLiteral("text"));
    const QCommandLineOption footerOption(QStringLiteral("footer"),
                                          QStringLiteral("a page footer layout, 40 high, of one text box"),
                                          QStringLiteral("text"));
    for (const auto& option : {headerOption, footerOption, layoutOption, samplesOption, rowsOption, plotsOption, statsOption, roleOption,
                               pageOption, marginsOption, printOption, previewOption, turnOption, cancelOption})
        parser.addOption(option);
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 3)
    {
        err << parser.helpText();
        return 2;
    }
    const QString layoutKind = parser.value(layoutOption);
    // Empty parts are dropped, so "P01,,P02" gives two names. The names go to the analysis with
    // every layout, but to the preview only with the custom one.
    const QStringList plotNames = parser.value(plotsOption).split(QLatin1Char(','), Qt::SkipEmptyParts);

    reportruns::grantRole(parser.value(roleOption));
    TAccessRights::initialize();
    QStringList messages;
    // An absolute path keeps naming the same file even if the current directory changes later.
    QString pdf = QFileInfo(args.at(2)).absoluteFilePath();
    // Still null when the handler is made. The handler holds it by reference and so sees the
    // window assigned further down; its preview branch uses the pointer and must not run before
    // that.
    TMainWindow* window = nullptr;
    // Answers the dialogs that would otherwise wait for a user. The value returned is the dialog's
    // result: 1 accepts, 0 closes it without accepting. The handler stays in force until the end
    // of main, so it also covers dialogs raised while the window opens and the runs load.
    TScopedDialogHandler answer([&](TDialogRunner::Request& request) {
        if (auto* preview = qobject_cast<TPrintPreviewDialog*>(request.dialog))
        {
            // What a technician does in the preview: choose the layout and plots, then Save as PDF.
            if (layoutKind == QLatin1String("custom"))
            {
                preview->setUseTemplateLayout(false);
                preview->setPlotList(plotNames, {});
                preview->setSamplesPerPage(parser.value(samplesOption).toInt());
                preview->setRowsPerSample(parser.value(rowsOption).toInt());
            }
            preview->setIncludeStats(parser.isSet(statsOption));
            preview->show();
            // Lets the shown preview handle its pending events before its pages are counted.
            QCoreApplication::processEvents();
            out << "preview pages: " << preview->findChild<QPrintPreviewWidget*>()->pageCount() << '\n';
            if (parser.isSet(cancelOption))
            {
                const int after = parser.value(cancelOption).toInt();
                // The signal may come again after the click, and cancelRequested keeps Cancel from
                // being pressed twice. With --cancel-after 2, a report of 1 sample done passes and
                // the report of 2 clicks. The preview is the context object, so the connection
                // ends when it is destroyed.
                QObject::connect(window, &TMainWindowBase::signalPrintProgress, preview, [=](int, int max, int done) {
                    if (max > 0 && done >= after && !preview->cancelRequested)
                        preview->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
                });
            }
            if (parser.isSet(printOption))
            {
                // The window's own printer is sent to the file, and accepting the preview then
                // starts the print.
                window->printer()->setOutputFileName(pdf);
                return 1;
            }
            if (parser.isSet(previewOption))
            {
                const int page = parser.value(previewOption).toInt();
                // The count is taken once and bounds the turns below. Asking for page 9 of 4 stops
                // at page 4, and a page below 1 leaves the preview where it is.
                const int count = preview->findChild<QPrintPreviewWidget*>()->pageCount();
                // A turn is done when its update has made the pages and the preview shows them again.
                const auto turn = [&](QPushButton* button) {
                    // Read before the click, so an update that finishes during the click itself is
                    // still noticed and the loop does not wait for a second one.
                    const int updates = preview->updateCount();
                    button->click();
                    // Both conditions are needed: the counter shows that an update came, the flag
                    // that the pages are no longer being made. Waiting for more events sleeps
                    // between them and does not spin.
                    while (preview->updateCount() == updates || preview->isMakingPreview())
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    out << "turned to page " << preview->currentPreviewPage() << '\n';
                };
                if (parser.isSet(turnOption))
                {
                    // Goes forward to the last page and then back to the first, so the turn to the
                    // wanted page below starts from page 1.
                    while (preview->currentPreviewPage() < count)
                        turn(preview->mNextPageButton);
                    while (preview->currentPreviewPage() > 1)
                        turn(preview->mPreviousPageButton);
                }
                while (preview->currentPreviewPage() < page && preview->currentPreviewPage() < count)
                    turn(preview->mNextPageButton);
                // What the preview paints for its page, into a file instead of the screen.
                QPrinter file(QPrinter::ScreenResolution);
                // The page layout must match the window's printer, or the page would be laid out
                // for another paper size than the one in the preview.
                file.setPageLayout(window->printer()->pageLayout());
                file.setOutputFileName(pdf);
                // The signal is emitted directly, and the local printer finishes the file when it
                // goes out of scope. Returning 0 then closes the preview without a print that
                // would write to the same path.
                emit preview->paintRequested(&file);
                return 0;
            }
            preview->slotSaveAsPDF();
            return 0;
        }
        // A request for a file name to save to gets the path from the command line, and 1 accepts
        // it.
        if (request.kind == TDialogRunner::Kind::SaveFile)
        {
            request.answer = pdf;
            return 1;
        }
        // Any other dialog gets its default answer, so the run goes on unattended; its text is
        // kept and printed at the end.
        messages.append(request.title + QStringLiteral(": ") + request.text);
        return request.defaultResult;
    });

    std::unique_ptr<TMainWindow> mainWindow = reportruns::openWindow(layoutKind == QLatin1String("classic"));
    window = mainWindow.get();
    QString error;
    // The order differs from the command line: the runs come first here, then the method.
    TAnalysedGroup* group = reportruns::analyseRuns(*window, args.at(1), args.at(0), plotNames, error);
    if (!group)
    {
        err << error << '\n';
        return 1;
    }
    if (parser.isSet(headerOption))
        group->analysisMethod()->setPrintHeaderTemplates(
            {reportruns::textLayout(parser.value(headerOption), 60)});
    if (parser.isSet(footerOption))
        group->analysisMethod()->setPrintFooterTemplates(
            {reportruns::textLayout(parser.value(footerOption), 40)});

    if (parser.isSet(pageOption) || parser.isSet(marginsOption))
    {
        QPrinter* printer = window->printer();
        // The margins go to zero for --page alone as well, so the given size is the whole
        // printable area.
        printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        if (parser.isSet(pageOption))
        {
            const QStringList size = parser.value(pageOption).split(QLatin1Char('x'));
            // Converts device units to points, 72 to the inch. At a resolution of 96 a unit is
            // 0.75 points, so 800x600 becomes 600 by 450 points.
            const double perUnit = 72.0 / printer->resolution();
            printer->setPageSize(QPageSize(QSizeF(size.value(0).toDouble() * perUnit, size.value(1).toDouble() * perUnit),
                                           QPageSize::Point));
        }
    }

    out << "full name: " << TAccessRights::fullUserName(true) << '\n';
    // A file left by an earlier run has to go first, because the exit status at the end rests only
    // on whether the file exists.
    QFile::remove(pdf);
    QElapsedTimer timer;
    timer.start();
    // The handler does its work inside this call, so the time printed next includes making the
    // preview and any page turns, not the output alone.
    window->on_actionPrint_Preview_triggered();
    out << "printed in " << timer.elapsed() << " ms\n";
    for (const QString& message : messages)
        out << "message: " << message << '\n';
    out.flush();
    // A cancelled or failed print that leaves no file gives 1, the same status as an input that
    // could not be read.
    return QFile::exists(pdf) ? 0 : 1;
}
