// What the eight-plot windows' reports share: the page header and footer, the sample information block,
// the continuation header of further pages, the copying of a results grid in slices that fit, and the end
// of a print (done or failed, and the log line). The protein-expression and quantitation reports lay
// their plots out on it.
#pragma once

#include "ZarvoCoreExports.h"
#include "report/TQuickRep.h"

#include <QImage>
#include <QPicture>
#include <QString>
#include <QStringList>

#include <vector>

class TADAQFormBase;
class TAEightPlotForm;
class QWidget;
class TKrelCourbe32;
class TKrelSystemeAxe32;
struct TPlotStructure;

struct TReportSampleInfo
{
    QString acquisitionDateTime;
    QString analysisDateTime;
    QString serialNumber;
    QString sampleNumber; // four digits at least
    QString sampleId;
    QString loginName;
    QString fullName;     // empty without the full-name right
    QString fileName;
    QString worklistName; // empty without a worklist
};

// A results grid: the header row first, then the data rows; cells by column.
using TReportGrid = std::vector<QStringList>;

struct TGridSlice
{
    TReportGrid rows;            // header and the rows copied
    std::vector<int> rowHeights; // per row of rows
    std::vector<int> widths;     // per column
    int height = 0;              // running height + 1
    int width = 0;               // sum of the widths + 5
    int nextRow = 0;             // first source row not copied; the row count when all fitted
};

class TEightPlotReport
{
public:
    TEightPlotReport();
    virtual ~TEightPlotReport();

    // "Sample: #0007", the date form of the block ("29-DEC-2026 13:05:09").
    static QString SampleText(int number);
    static QString ReportDateTime(const QDateTime& when);
    // The sample information of the window's current sample, from the engine and the window.
    static TReportSampleInfo SampleInfo(const TADAQFormBase& form, int sampleNumber, const QString& sampleId,
                                        bool acquiring);

    // Wraps at a space, tab or hyphen into lines of at most `columns` characters.
    static QStringList WrapHeader(const QString& text, int columns);
    // A slice of grid from row `first` (1-based data row) that fits the available height h: the running
    // height may not exceed round(h x 1.48). A histogram keeps columns 0..8.
    static TGridSlice FillPrintGrid(const TReportGrid& grid, bool histogram, int h, int first);
    static QPicture PaintGrid(const TGridSlice& slice);
    // A plot as the reports picture it: drawn at twice its panel's size with points of size 2.
    static QImage PlotImage(TPlotStructure& plot);
    // A panel likewise; its dots (when given) drawn with points of size 2.
    static QImage PlotImage(TKrelSystemeAxe32& panel, TKrelCourbe32* dots);

    TQuickRep Report;
    TQRBand* PageHeader = nullptr;
    TQRBand* TitleBand = nullptr;
    TQRBand* DetailBand = nullptr;
    TQRBand* PageFooter = nullptr;
    QString FooterText = QStringLiteral("Zarvo Instruments - bench-top flow cytometry");
    QString LastLogLine;

protected:
    // A label of the given font size at (left, top) of a band, sized to its text.
    static TQRLabel* Label(TQRBand* band, double left, double top, const QString& text, double points,
                           bool bold = false);
    void BuildPageHeader(const QString& title, const QString& versionText);
    void BuildTitleBlock(const TReportSampleInfo& info);
    // A new layout's start: the bands emptied, the page header, and the title block of the window's current
    // sample, whose information it returns.
    TReportSampleInfo BeginReport(const TAEightPlotForm& form, const QString& title);
    // "Reviewed by:" and a line to sign on, for users with the reviewer right only (null without).
    static TQRLabel* AddReviewerLine(TQRBand* band, double left, double top);
    // A further page's band: a new child band on a new page with the continuation header.
    TQRBand* ContinuationBand(const QString& sampleNumber, const QString& fileName);
    // The bands emptied and the child bands dropped, for a new layout.
    void ClearBands();
    // Preview (modal, through the dialog seam) or print; a print ends done or failed. After a done print
    // the log line goes to the engine's log.
    bool Run(QWidget* parent, bool preview, ZarvoHandle engine, const QString& logLine);
};
