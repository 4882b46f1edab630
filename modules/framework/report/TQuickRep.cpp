/*
 * Arranges a report's bands on pages and paints these on a printer, an image, a PDF file or a
 * preview. Layout computes the pages afresh for each output from the bands' current heights and
 * switches, and PaintPage draws one of them at the device's scale. Print and PrintToPdf go through
 * PrintWhole, which adds the handling of PDF files around PrintOn; the preview calls PrintOn
 * directly. The printer chosen in PrinterSetup is kept in the report, and later calls of Print use
 * it.
 */
#include "report/TQuickRep.h"

#include "kit/TDialogRunner.h"
#include "kit/TPdfFile.h"
#include "platform/ZarvoClock.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TQRBand::TQRBand(TQuickRep* report, TQRBandType type, double height)
    : Height(height)
    , m_pReport(report)
    , m_type(type)
{
}

TQRBand::~TQRBand() = default;

double TQRBand::Width() const
{
    // The width is asked from the report at each call, so it follows changes to paper, margins and
    // zoom. A band without a report has none.
    return m_pReport ? m_pReport->BandWidth() : 0;
}

void TQRBand::FreeControls()
{
    // The band owns its controls, so pointers to them that callers have kept are invalid after
    // this.
    m_controls.clear();
}

void TQRBand::Free(const TQRPrintable* control)
{
    // Destroys the control if this band owns it; for another pointer, null included, nothing
    // happens.
    std::erase_if(m_controls, [control](const std::unique_ptr<TQRPrintable>& c) { return c.get() == control; });
}

// ---------------------------------------------------------------------------------------------------

TQuickRep::TQuickRep() = default;
TQuickRep::~TQuickRep() = default;

TQRBand* TQuickRep::AddBand(TQRBandType type, double height)
{
    // The report owns the band. The returned pointer stays valid as more bands are added, because
    // the vector moves the owning pointers and not the bands.
    m_bands.push_back(std::make_unique<TQRBand>(this, type, height));
    return m_bands.back().get();
}

TQRBand* TQuickRep::AddChildBand(TQRBand* parent, double height)
{
    TQRBand* child = AddBand(TQRBandType::Child, height);
    // The child goes to the end of the parent's chain, so children print in the order they were
    // added. The parent must not be null.
    TQRBand* last = parent;
    while (last->m_pChild)
        last = last->m_pChild;
    last->m_pChild = child;
    return child;
}

double TQuickRep::PageWidth() const
{
    const QSizeF mm = QPageSize(PaperSize).size(QPageSize::Millimeter);
    // Landscape swaps the paper's sides. Letter paper, 215.9 mm wide, gives 652.8 report pixels in
    // portrait at zoom 0.8.
    return TQRUnits::MmToPixels(Orientation == QPageLayout::Portrait ? mm.width() : mm.height(), Zoom);
}

double TQuickRep::PageHeight() const
{
    return TQRUnits::MmToPixels(PageLengthMm(), Zoom);
}

double TQuickRep::PageLengthMm() const
{
    const QSizeF mm = QPageSize(PaperSize).size(QPageSize::Millimeter);
    return Orientation == QPageLayout::Portrait ? mm.height() : mm.width();
}

double TQuickRep::BandWidth() const
{
    // For letter paper with side margins of 10 mm this leaves 195.9 mm, about 592.3 report pixels
    // at zoom 0.8.
    return PageWidth() - TQRUnits::MmToPixels(MarginsMm.left() + MarginsMm.right(), Zoom);
}

// Page header at the top of every page (the first only with FirstPageHeader), the page footer at the bottom;
// between them the title on the first page, the column header on every page, then the detail bands, each
// followed by its chain of child bands. A band that does not fit below the last one, or that forces a new
// page, starts the next page; one taller than a whole page stands alone on its page.
std::vector<std::vector<TQRPlacedBand>> TQuickRep::Layout() const
{
    // The first enabled band of a type serves as the page's header, footer or column header; null
    // when there is none.
    auto first = [this](TQRBandType type) -> TQRBand* {
        for (const auto& band : m_bands)
            if (band->Type() == type && band->Enabled)
                return band.get();
        return nullptr;
    };
    TQRBand* header = first(TQRBandType::PageHeader);
    TQRBand* footer = first(TQRBandType::PageFooter);
    TQRBand* columns = first(TQRBandType::ColumnHeader);
    const double top = TQRUnits::MmToPixels(MarginsMm.top(), Zoom);
    const double bottom = PageHeight() - TQRUnits::MmToPixels(MarginsMm.bottom(), Zoom);
    // The footer's room is kept free on each page, also on a last page that will not show it,
    // since the last page is not known while bands are being placed.
    const double footerTop = bottom - (footer ? footer->Height : 0);

    std::vector<std::vector<TQRPlacedBand>> pages;
    double y = top;
    bool fresh = true; // nothing but the page's own bands on it yet
    auto startPage = [&] {
        pages.emplace_back();
        y = top;
        fresh = true;
        // The new page is already counted here, so a size of 1 means the first page.
        if (header && (pages.size() > 1 || FirstPageHeader))
        {
            pages.back().push_back({header, y});
            y += header->Height;
        }
        // On the first page the column header comes after the title, from the loop below; later
        // pages get it here.
        if (columns && pages.size() > 1)
        {
            pages.back().push_back({columns, y});
            y += columns->Height;
        }
    };
    auto place = [&](TQRBand* band) {
        if (!band->Enabled)
            return;
        // A page that has no body band yet takes the band whatever its height, so an oversized or
        // page-forcing band does not leave an empty page before it. With footerTop at 800, a band
        // 200 high at y 650 would end at 850 and moves to the next page.
        if (!fresh && (band->ForceNewPage || y + band->Height > footerTop))
            startPage();
        pages.back().push_back({band, y});
        y += band->Height;
        fresh = false;
    };
    auto placeWithChildren = [&](TQRBand* band) {
        // Each band of the chain is placed by itself, so a page may break between parent and
        // child, and a disabled parent does not hide its children.
        for (TQRBand* b = band; b; b = b->m_pChild)
            place(b);
    };

    startPage();
    // Type decides the order first, then the order of adding. Child bands are not in the list, as
    // they are reached through their parents.
    for (TQRBandType type : {TQRBandType::Title, TQRBandType::ColumnHeader, TQRBandType::Detail})
        for (const auto& band : m_bands)
            if (band->Type() == type && (type != TQRBandType::ColumnHeader || band.get() == columns))
                placeWithChildren(band.get());
    // Footers come last because the number of pages must be known to tell which is the last one.
    if (footer)
        for (std::size_t page = 0; page < pages.size(); ++page)
            if (page + 1 < pages.size() || LastPageFooter)
                pages[page].push_back({footer, footerTop});
    return pages;
}

namespace
{
void PaintPage(const TQuickRep& report, const std::vector<TQRPlacedBand>& bands, QPainter& painter, double scale,
               int page, int pageCount, qint64 printedAt)
{
    TQRPaintContext context;
    context.painter = &painter;
    context.scale = scale;
    context.zoom = report.Zoom;
    context.page = page;
    context.pageCount = pageCount;
    context.reportTitle = report.ReportTitle;
    context.printedAt = printedAt;
    const double left = TQRUnits::MmToPixels(report.MarginsMm.left(), report.Zoom);
    for (const TQRPlacedBand& placed : bands)
    {
        // Band tops from Layout already include the top margin; the left margin is added here, and
        // both are scaled to device pixels.
        context.bandOrigin = QPointF(left * scale, placed.top * scale);
        for (const auto& control : placed.band->Controls())
            if (control->Enabled)
                control->Print(context);
    }
}
} // namespace

void TQuickRep::ApplyPage(QPrinter& printer) const
{
    // The report counts its margins from the paper's edge, so the printer's own are set to 0;
    // otherwise they would be added to the report's.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(PaperSize), Orientation, QMarginsF(0, 0, 0, 0)));
    if (!DocumentName.isEmpty())
        printer.setDocName(DocumentName);
}

bool TQuickRep::PrintOn(QPrinter& printer) const
{
    // The page layout has to be set before the painter begins, since that opens the first page.
    ApplyPage(printer);
    const auto pages = Layout();
    const int count = static_cast<int>(pages.size());
    // A printer without a chosen range reports 0, which stands for the whole report. A range of 2
    // to 9 in a report of 3 pages prints 2 and 3.
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? std::min(printer.toPage(), count) : count;
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        return false;
    // One report pixel on the printer, from its resolution at the report's zoom.
    const double scale = printer.resolution() / (TQRUnits::kScreenDpi * Zoom);
    // Read once before the loop, so that the date and time are the same on each page.
    const qint64 printedAt = ZarvoClock::WallSeconds();
    for (int page = from; page <= to; ++page)
    {
        // The painter's start has already opened a page, so a new one is needed only from the
        // second on.
        if (page > from)
            printer.newPage();
        PaintPage(*this, pages[page - 1], painter, scale, page, count, printedAt);
    }
    // The painter is ended before the state is read, because an error may show only when the
    // output is finished.
    return painter.end() && printer.printerState() != QPrinter::Error;
}

QImage TQuickRep::RenderPage(int page, double dpi) const
{
    const auto pages = Layout();
    // Pages count from 1; a number outside the report gives a null image.
    if (page < 1 || page > static_cast<int>(pages.size()))
        return QImage();
    // At 96 dpi and zoom 0.8 the scale is 1.25, so a letter page of 652.8 x 844.8 report pixels
    // becomes 816 x 1056.
    const double scale = dpi / (TQRUnits::kScreenDpi * Zoom);
    QImage image(static_cast<int>(std::lround(PageWidth() * scale)), static_cast<int>(std::lround(PageHeight() * scale)),
                 QImage::Format_RGB32);
    // Fonts in points take their size from the image's resolution, so it must be set before the
    // painter starts; otherwise the text would not match the scaled boxes.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPage(*this, pages[page - 1], painter, scale, page, static_cast<int>(pages.size()), ZarvoClock::WallSeconds());
    return image;
}

bool TQuickRep::PrintToPdf(const QString& path) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintWhole(printer);
}

// A PDF is printed under the part file's name and committed only if the printing succeeded. Other
// output goes straight to PrintOn.
bool TQuickRep::PrintWhole(QPrinter& printer) const
{
    const QString target = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || target.isEmpty())
        return PrintOn(printer);
    TPdfFile::TPartFile part(target);
    if (part.name().isEmpty())
        return false;
    printer.setOutputFileName(part.name());
    const bool printed = PrintOn(printer) && part.commit();
    // The printer gets its target name back after success and failure alike, as a kept printer is
    // used again by the next Print.
    printer.setOutputFileName(target);
    return printed;
}

bool TQuickRep::PrinterSetup(QWidget* parent)
{
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    ApplyPage(*m_pPrinter);
    // Clears the range left from an earlier dialog, which would otherwise limit this printing too.
    m_pPrinter->setFromTo(0, 0);
    QPrintDialog dialog(m_pPrinter.get(), parent);
    dialog.setMinMax(1, std::max(PageCount(), 1));
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    request.dialog = &dialog;
    if (TDialogRunner::ask(dialog, request) != QDialog::Accepted)
        return false;
    // A test or an unattended run answers with the file to print into.
    if (request.answer.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
    {
        m_pPrinter->setOutputFormat(QPrinter::PdfFormat);
        m_pPrinter->setOutputFileName(request.answer);
    }
    return true;
}

bool TQuickRep::Print()
{
    // Without an earlier PrinterSetup the default printer is used, and it is then kept for later
    // calls.
    if (!m_pPrinter)
    {
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // A headless run names a PDF file as its default printer.
        const QString pdf = qEnvironmentVariable("ZARVO_DEFAULT_PRINTER_PDF");
        if (!pdf.isEmpty())
        {
            m_pPrinter->setOutputFormat(QPrinter::PdfFormat);
            m_pPrinter->setOutputFileName(pdf);
        }
    }
    const bool printed = PrintWhole(*m_pPrinter);
    // The callback runs only after a successful print; the preview does not trigger it by drawing
    // its pages.
    if (printed && OnAfterPrint)
        OnAfterPrint();
    return printed;
}

void TQuickRep::Preview(QWidget* parent)
{
    // This printer serves the preview alone. It is declared before the dialog and so outlives the
    // widget that draws with it.
    QPrinter printer(QPrinter::HighResolution);
    ApplyPage(printer);
    QDialog dialog(parent);
    dialog.setWindowTitle(DocumentName.isEmpty() ? QStringLiteral("Print Preview") : DocumentName);
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPrintPreviewWidget(&printer, &dialog);
    // The widget asks for its pages again whenever it refreshes, and each time they are laid out
    // anew from the report.
    QObject::connect(view, &QPrintPreviewWidget::paintRequested, view, [this](QPrinter* target) { PrintOn(*target); });
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(&dialog);
    if (PreviewPrintButton)
        buttons->addButton(QStringLiteral("Print"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Close);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(820, 900);
    view->fitToWidth();
    view->updatePreview();
    TDialogRunner::Request request;
    request.title = dialog.windowTitle();
    request.buttons = PreviewPrintButton ? QStringList{QStringLiteral("Print"), QStringLiteral("Close")}
                                         : QStringList{QStringLiteral("Close")};
    request.defaultResult = 0;
    request.dialog = &dialog;
    // Printing needs both the Print button and an accepted printer dialog, and goes to the printer
    // chosen there.
    if (TDialogRunner::exec(dialog, request) == QDialog::Accepted && PreviewPrintButton && PrinterSetup(parent))
        Print();
}
