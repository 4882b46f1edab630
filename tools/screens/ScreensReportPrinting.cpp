// The report's printing: the print preview with the template layout and with a custom layout of three
// samples a page, and the print layout editor full (with Reset) and reduced.
#include "TScreenRegistry.h"

#include "report/TEditPrintLayoutDialog.h"
#include "stats/TPrintHelper.h"
#include "stats/TPrintPageLayoutHelper.h"
#include "report/TPrintPreviewDialog.h"

#include <QCoreApplication>
#include <QPrinter>

namespace
{
// The preview's printer, a base of the preview so that it outlives the dialog's destruction, which still
// clears the printer's output file.
struct TScreenPrinter
{
    QPrinter mScreenPrinter{QPrinter::ScreenResolution};
};

// A preview that owns its printer and paints sample blocks as the main window lays them out.
class TScreenPreview : private TScreenPrinter, public TPrintPreviewDialog
{
public:
    explicit TScreenPreview(bool custom)
        : TPrintPreviewDialog(nullptr, &mScreenPrinter)
    {
        setTemplateLayoutAvailable(true);
        setPlotList({QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03")}, {QStringLiteral("P03")});
        setUseTemplateLayout(!custom);
        setSamplesPerPage(custom ? 3 : 1);
        setIncludeStats(true);
        connect(this, &TPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { paint(printer); });
        resize(900, 640);
    }

private:
    void paint(QPrinter* printer)
    {
        TPrintPageLayoutHelper layout;
        layout.title = QStringLiteral("Quorla 3.1");
        layout.headerHeight = 25;
        TPrintHelperPlus helper(printer, &layout);
        helper.setTitle(QStringLiteral("Printed By: Lab Technician"));
        helper.setFootnote(QStringLiteral("Reviewed By: "));
        const QList<QRect> bands = helper.pageBands(samplesPerPage());
        for (int sample = 0; sample < 6; ++sample)
        {
            const int w = sample % int(bands.size());
            if (w == 0)
                helper.newPage();
            QPainter* painter = helper.painter();
            const QRect band = bands.at(w);
            painter->setFont(QFont(QStringLiteral("Verdana"), 7));
            painter->drawText(band.adjusted(0, 0, 0, -band.height() + 12), Qt::AlignLeft,
                              QStringLiteral("Well Number: A0%1").arg(sample + 1));
            painter->drawText(band.adjusted(0, 0, 0, -band.height() + 12), Qt::AlignRight,
                              QStringLiteral("Sample ID: S-%1").arg(sample + 1));
            const QRect area = band.adjusted(0, 27, 0, -3);
            for (const QRect& cell : helper.gridCells(area, int(checkedPlots().size()), rowsPerSample()))
                painter->drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
};

TScreenRegistry::Add previewTemplate("report", "print-preview-template", [] {
    auto* dialog = new TScreenPreview(false);
    dialog->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return dialog;
});

TScreenRegistry::Add previewCustom("report", "print-preview-custom", [] {
    auto* dialog = new TScreenPreview(true);
    dialog->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return dialog;
});

TScreenRegistry::Add editorFull("report", "print-layout-editor-full", [] {
    auto* dialog = new TEditPrintLayoutDialog(nullptr, true, nullptr);
    dialog->setWindowTitle(QStringLiteral("Edit Print Body Layout"));
    dialog->resize(700, 500);
    return dialog;
});

TScreenRegistry::Add editorReduced("report", "print-layout-editor-reduced", [] {
    auto* dialog = new TEditPrintLayoutDialog(nullptr, false, nullptr);
    dialog->setWindowTitle(QStringLiteral("Edit Print Header Layout"));
    dialog->resize(700, 200);
    return dialog;
});
} // namespace
