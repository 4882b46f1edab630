// The banded-report layer the module programs' report forms print through: a page of given paper, margins and
// zoom, bands (page header and footer on every page, title, column header, detail, and child bands chained
// behind a band, which may start a new page) holding labels, shapes, images and system data. It lays the
// bands out into pages, paints them on a printer, shows them in a preview and prints them after the print
// dialog, both asked through the one dialog seam; a print dialog answered with a path ending ".pdf" prints
// into that file.
#pragma once

#include "report/TQRControls.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;
class TQuickRep;

enum class TQRBandType
{
    PageHeader,
    Title,
    ColumnHeader,
    Detail,
    Child,
    PageFooter,
};

class TQRBand
{
public:
    TQRBand(TQuickRep* report, TQRBandType type, double height);
    ~TQRBand();
    TQRBand(const TQRBand&) = delete;
    TQRBand& operator=(const TQRBand&) = delete;

    TQRBandType Type() const { return m_type; }
    TQuickRep* Report() const { return m_pReport; }
    double Height;        // report pixels
    bool ForceNewPage = false;
    bool Enabled = true;
    // The child band printed right after this one (the chain the report forms continue on further pages).
    TQRBand* ChildBand() const { return m_pChild; }
    // This band's width: the page's width inside its margins.
    double Width() const;

    template <class T>
    T* Add()
    {
        auto* control = new T(this);
        m_controls.emplace_back(control);
        return control;
    }
    const std::vector<std::unique_ptr<TQRPrintable>>& Controls() const { return m_controls; }
    void FreeControls();
    // Frees one control of this band (nothing when it is not one of them).
    void Free(const TQRPrintable* control);

private:
    friend class TQuickRep;
    TQuickRep* m_pReport;
    TQRBandType m_type;
    TQRBand* m_pChild = nullptr;
    std::vector<std::unique_ptr<TQRPrintable>> m_controls;
};

// Where a band stands on a page after the layout.
struct TQRPlacedBand
{
    TQRBand* band = nullptr;
    double top = 0; // report pixels from the page's top edge
};

class TQuickRep
{
public:
    TQuickRep();
    ~TQuickRep();
    TQuickRep(const TQuickRep&) = delete;
    TQuickRep& operator=(const TQuickRep&) = delete;

    // Page: letter, portrait, 10 mm margins, zoom 80 % unless the form says otherwise.
    QPageSize::PageSizeId PaperSize = QPageSize::Letter;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QMarginsF MarginsMm{10, 10, 10, 10};
    double Zoom = 0.8;
    bool FirstPageHeader = true;
    bool LastPageFooter = true;
    QString ReportTitle;
    // The job's name on the printer, and the preview's caption.
    QString DocumentName;
    // The preview's own print button; a report whose window asks for the printer itself goes without.
    bool PreviewPrintButton = true;

    TQRBand* AddBand(TQRBandType type, double height);
    // A child band chained behind `parent` (at the chain's end when the parent has one already).
    TQRBand* AddChildBand(TQRBand* parent, double height);
    const std::vector<std::unique_ptr<TQRBand>>& Bands() const { return m_bands; }

    // The page in report pixels, and its length in millimetres as the report forms compute their limits.
    double PageWidth() const;
    double PageHeight() const;
    double PageLengthMm() const;
    double BandWidth() const;

    // Lays the bands out: the pages with their bands, top to bottom.
    std::vector<std::vector<TQRPlacedBand>> Layout() const;
    int PageCount() const { return static_cast<int>(Layout().size()); }

    // Paints every page (or the printer's page range) on the printer; false when nothing could be printed
    // (no printer, a PDF file that cannot be written).
    bool PrintOn(QPrinter& printer) const;
    // Paints one page (1-based) on an image of the page's size at `dpi`, for screens and tests.
    QImage RenderPage(int page, double dpi) const;
    // Writes every page into a PDF file; false when it cannot be written.
    bool PrintToPdf(const QString& path) const;

    // The report engine's print dialog, through the dialog seam: true unless cancelled. Its answer (printer,
    // copies, page range; a ".pdf" path from a test or the runner) is kept for the next Print.
    bool PrinterSetup(QWidget* parent);
    // Prints at once on the printer the last set-up chose (the default printer otherwise: a PDF file when
    // ZARVO_DEFAULT_PRINTER_PDF names one), then tells OnAfterPrint.
    bool Print();
    // Shows the preview through the dialog seam; its print button prints as Print does.
    void Preview(QWidget* parent);

    std::function<void()> OnAfterPrint;

private:
    void ApplyPage(QPrinter& printer) const;
    // PrintOn, a PDF file's painted beside it first: it takes the file's place only when whole, so that a
    // print cut by a full disk leaves an earlier report of that name as it was.
    bool PrintWhole(QPrinter& printer) const;
    std::vector<std::unique_ptr<TQRBand>> m_bands;
    std::unique_ptr<QPrinter> m_pPrinter;
};
