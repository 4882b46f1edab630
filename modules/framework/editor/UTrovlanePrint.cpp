#include "editor/UTrovlanePrint.h"

#include "app/TCommonZarvo.h"
#include "editor/TPanelTrovlane.h"
#include "forms/TADAQFormBase.h"
#include "worklist/TWellArray.h"
#include "worklist/TWorklist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace
{
// The rows' font: 10 screen pixels high.
constexpr double kRowFontPoints = 7.5;
constexpr double kTitleFontPoints = 8;

TQRLabel* Label(TQRBand* band, double left, double top, const QString& caption, double points)
{
    auto* label = band->Add<TQRLabel>();
    label->Font.setPointSizeF(points);
    label->SetBounds(left, top, 0, 0);
    label->SetCaption(caption);
    return label;
}

// Column x positions of one layout (pixels from the left).
struct TColumns
{
    double mixTime = -1, mixSpeed = -1, dilution = -1, volume = -1, autosave = 0, separator = 0;
};

TColumns ColumnsOf(bool mixing, bool dilution)
{
    TColumns c;
    double base = 260;
    if (mixing)
    {
        c.mixTime = 320;
        c.mixSpeed = 360;
        base = 360;
    }
    if (dilution)
    {
        c.dilution = base + 50;
        c.volume = base + 110;
        base += 110;
    }
    c.autosave = base + 60;
    c.separator = base + 260;
    return c;
}
} // namespace

TFormTrovlanePrint::TFormTrovlanePrint(TPanelTrovlane& page)
    : mPage(page)
{
    AssayName = WorklistAssayName;
    if (const TACommonZarvo* common = TACommonZarvo::Instance())
    {
        VersionText = common->VersionInfo.GetVersionText();
        CompanyName = common->VersionInfo.CompanyName;
    }

    TrovlanePage.ReportTitle = QStringLiteral("Zarvo Trovlane");
    TrovlanePage.DocumentName = QStringLiteral("Zarvo Trovlane");

    // Sized so that the longest run of rows a break leaves in a band still fits between header and footer.
    PageHeaderBand1 = TrovlanePage.AddBand(TQRBandType::PageHeader, 32);
    auto* date = PageHeaderBand1->Add<TQRSysData>();
    date->Data = TQRSysDataType::Date;
    date->Font.setPointSizeF(kTitleFontPoints);
    date->SetBounds(0, 2, 0, 0);
    date->SetCaption(QString());
    auto* title = PageHeaderBand1->Add<TQRSysData>();
    title->Data = TQRSysDataType::ReportTitle;
    title->AutoSize = false;
    title->Alignment = TQRAlignment::Center;
    title->Font.setPointSizeF(11);
    title->Font.setBold(true);
    title->SetBounds(0, 0, PageHeaderBand1->Width(), 16);
    AssayVersion = PageHeaderBand1->Add<TQRLabel>();
    AssayVersion->AutoSize = false;
    AssayVersion->Alignment = TQRAlignment::Center;
    AssayVersion->Font.setPointSizeF(kTitleFontPoints);
    AssayVersion->SetBounds(0, 17, PageHeaderBand1->Width(), 13);
    auto* time = PageHeaderBand1->Add<TQRSysData>();
    time->Data = TQRSysDataType::Time;
    time->Alignment = TQRAlignment::RightJustify;
    time->Font.setPointSizeF(kTitleFontPoints);
    time->SetBounds(PageHeaderBand1->Width(), 2, 0, 0);
    time->SetCaption(QString());

    TitleBand1 = TrovlanePage.AddBand(TQRBandType::Title, 84);
    auto* frame = TitleBand1->Add<TQRShape>();
    frame->Shape = TQRShapeType::Rectangle;
    frame->SetBounds(0, 2, TitleBand1->Width(), 78);
    Worklistfilename1 = Label(TitleBand1, 8, 8, QString(), kTitleFontPoints);
    WOrder1 = Label(TitleBand1, 8, 26, QString(), kTitleFontPoints);
    QCFreq1 = Label(TitleBand1, 8, 44, QString(), kTitleFontPoints);
    WashCap1 = Label(TitleBand1, 330, 26, QString(), kTitleFontPoints);
    WashCapMix1 = Label(TitleBand1, 330, 44, QString(), kTitleFontPoints);
    MixTimeSpeed = Label(TitleBand1, 330, 62, QString(), kTitleFontPoints);
    LimitCaption = Label(TitleBand1, 8, 62, QStringLiteral("High concentration warning limit (cells/µL) :"),
                         kTitleFontPoints);
    LimitHigh = Label(TitleBand1, LimitCaption->Left + LimitCaption->Width + 4, 62, QString(), kTitleFontPoints);

    DetailBand1 = TrovlanePage.AddBand(TQRBandType::Detail, kFirstRow);
    static const char* const kHeadings[] = {"Container ",     "SampleID",      "Events to Acquire",
                                            "Time to Acquire", "Replicate",     "Mix Time",
                                            "Mix Speed",       "Dilution Factor", "Original Volume",
                                            "Auto Save FCS 2.0"};
    for (std::size_t i = 0; i < Headings.size(); ++i)
    {
        auto* heading = DetailBand1->Add<TQRLabel>();
        heading->AutoSize = false;
        heading->WordWrap = true;
        heading->Font.setPointSizeF(kRowFontPoints);
        heading->Font.setBold(true);
        heading->SetCaption(QString::fromUtf8(kHeadings[i]));
        Headings[i] = heading;
    }
    auto* rule = DetailBand1->Add<TQRShape>();
    rule->PenWidth = 2;
    rule->SetBounds(0, 42, DetailBand1->Width(), 4);

    QRChildBand1 = TrovlanePage.AddChildBand(DetailBand1, kChildFirstRow);
    QRChildBand2 = TrovlanePage.AddChildBand(DetailBand1, kChildFirstRow);
    QRChildBand3 = TrovlanePage.AddChildBand(DetailBand1, kChildFirstRow);

    PageFooterBand1 = TrovlanePage.AddBand(TQRBandType::PageFooter, 18);
    Company = PageFooterBand1->Add<TQRLabel>();
    Company->AutoSize = false;
    Company->Alignment = TQRAlignment::Center;
    Company->Font.setPointSizeF(kTitleFontPoints);
    Company->SetBounds(0, 3, PageFooterBand1->Width(), 13);
    auto* pageNumber = PageFooterBand1->Add<TQRSysData>();
    pageNumber->Data = TQRSysDataType::PageNumber;
    pageNumber->Text = QStringLiteral("Page ");
    pageNumber->Alignment = TQRAlignment::RightJustify;
    pageNumber->Font.setPointSizeF(kTitleFontPoints);
    pageNumber->SetBounds(PageFooterBand1->Width(), 3, 0, 0);
    pageNumber->SetCaption(QStringLiteral("Page 000"));
}

void TFormTrovlanePrint::FreeRows()
{
    for (const TRow& row : mRows)
    {
        for (TQRLabel* label : row.labels)
            row.band->Free(label);
        row.band->Free(row.separator);
    }
    if (endline)
        endline->Band()->Free(endline);
    endline = nullptr;
    mRows.clear();
    mRowCount = 0;
}

void TFormTrovlanePrint::AddRow(const QString& container, const TWell& well)
{
    const bool mixing = mPage.PerContainerMixing;
    const bool dilution = !mPage.FerrowinPanel->isHidden();
    const TColumns columns = ColumnsOf(mixing, dilution);
    TRow row;
    row.band = mBand;
    auto add = [&](double left, const QString& text) {
        row.labels.push_back(Label(mBand, left, mPosition, text, kRowFontPoints));
    };
    add(0, container);
    add(60, well.SampleID);
    add(150, QString::number(well.EventsToAcquire));
    add(210, QString::number(well.TimeToAcquire));
    add(260, well.Replicates == 1 ? QStringLiteral("No") : QString::number(well.Replicates));
    if (mixing)
    {
        add(columns.mixTime, mPage.MixTime->itemText(well.MixTime));
        add(columns.mixSpeed, mPage.MixSpeed->itemText(well.MixSpeed));
    }
    if (dilution)
    {
        add(columns.dilution, QString::number(well.DilutionFactor, 'g', 10));
        add(columns.volume, QString::number(well.OriginalVolume, 'g', 10));
    }
    add(columns.autosave, well.SaveFCS20 ? QStringLiteral("Yes") : QStringLiteral("No"));
    row.separator = mBand->Add<TQRShape>();
    // Wider layouts than the paper keep their line on it.
    row.separator->SetBounds(0, mPosition + 10, std::min(columns.separator, mBand->Width()), 1);
    mRows.push_back(row);
    ++mRowCount;
    mPosition += kRowHeight;
    mBand->Height = std::max(mBand->Height, mPosition);
}

std::function<void(TFormTrovlanePrint&)>& TFormTrovlanePrint::ProgramFill()
{
    static std::function<void(TFormTrovlanePrint&)> fill;
    return fill;
}

void TFormTrovlanePrint::BuildReport()
{
    FreeRows();
    if (ProgramFill())
    {
        ProgramFill()(*this);
        return;
    }
    for (TQRBand* child : {QRChildBand1, QRChildBand2, QRChildBand3})
    {
        child->ForceNewPage = false;
        child->Enabled = false;
        child->Height = kChildFirstRow;
    }
    DetailBand1->Height = kFirstRow;

    const TWorklist& worklist = mPage.Worklist();
    // Title block.
    Worklistfilename1->SetCaption(
        mPage.WorklistFileName.isEmpty()
            ? QStringLiteral("Worklist File Name: Temp file")
            : QStringLiteral("Worklist File Name: ") + TADAQFormBase::MinimizePathName(mPage.WorklistFileName, 65));
    WOrder1->SetCaption(mPage.byRow->isChecked() ? QStringLiteral("Acquistion Order: By Row")
                                                 : QStringLiteral("Acquistion Order: By Column"));
    QCFreq1->SetCaption((mPage.RGQuickClean->isChecked() ? QStringLiteral("Quick Clean") : QStringLiteral("Clean & Rinse")) +
                        QStringLiteral(" Frequency: ") + mPage.QuickCleanFrequency->currentText());
    WashCap1->SetCaption(mPage.WashCapillary->isChecked() ? QStringLiteral("Wash Capillary: Yes")
                                                          : QStringLiteral("Wash Capillary: No"));
    WashCapMix1->SetCaption(mPage.WashCapillaryAndMixer->isChecked() ? QStringLiteral("Wash Capillary & Mixer: Yes")
                                                                     : QStringLiteral("Wash Capillary & Mixer: No"));
    MixTimeSpeed->Enabled = !mPage.PerContainerMixing && mPage.MixEachWell->isChecked();
    MixTimeSpeed->SetCaption(QStringLiteral("Mix the sample for ") + mPage.MixTime->currentText() +
                             QStringLiteral(" sec and ") + mPage.MixSpeed->currentText() + QStringLiteral(" rpm"));
    const bool limit = mPage.IntEditHigh->isEnabled();
    LimitCaption->Enabled = limit;
    LimitHigh->Enabled = limit;
    LimitHigh->SetCaption(mPage.IntEditHigh->text());

    // Column headings: the hidden columns make room for the autosave column.
    const bool mixing = mPage.PerContainerMixing;
    const bool dilution = !mPage.FerrowinPanel->isHidden();
    const double headingLeft[] = {0, 60, 150, 210, 260, 320, 360, 410, 470, 530};
    for (std::size_t i = 0; i < Headings.size(); ++i)
        Headings[i]->SetBounds(headingLeft[i], 14, 58, 28);
    Headings[5]->Enabled = Headings[6]->Enabled = mixing;
    Headings[7]->Enabled = Headings[8]->Enabled = dilution;
    if (!dilution)
        Headings[9]->Left = Headings[7]->Left;
    if (!mixing)
        Headings[9]->Left = Headings[4]->Left + 60;
    // Each heading wraps within its column.
    for (std::size_t i = 0; i < Headings.size(); ++i)
    {
        double next = Headings[i]->Left + 70;
        for (std::size_t j = i + 1; j < Headings.size(); ++j)
            if (Headings[j]->Enabled)
            {
                next = Headings[j]->Left;
                break;
            }
        Headings[i]->Width = std::min(next, DetailBand1->Width()) - Headings[i]->Left - 2;
    }

    // Rows: tubes 1 to 10, then the wells row by row, until every container to acquire has its row.
    mBand = DetailBand1;
    mPosition = kFirstRow;
    const int toAcquire = std::min<int>(worklist.CountToAcquire(), kMaxRows);
    const TWellArray* plate = worklist.Plate.get();
    if (plate)
    {
        for (int tube = 1; tube <= plate->TubeCount - 6 && mRowCount < toAcquire; ++tube)
            if (const TTube* t = plate->GetTube(tube); t && t->Acquire)
                AddRow(QStringLiteral("Tube %1").arg(tube, 2, 10, QLatin1Char('0')), *t);
        const double length = TrovlanePage.PageLengthMm();
        for (int r = 1; r <= plate->Rows && mRowCount < toAcquire; ++r)
            for (int c = 1; c <= plate->Columns && mRowCount < toAcquire; ++c)
            {
                const TWell* well = plate->GetWell(r, c);
                if (!well || !well->Acquire)
                    continue;
                AddRow(QStringLiteral("Well (%1, %2)").arg(QChar(QLatin1Char('A' + r - 1))).arg(c), *well);
                if (mRowCount >= toAcquire)
                    break; // no band is opened for rows that do not follow
                auto moveTo = [this](TQRBand* child) {
                    child->ForceNewPage = true;
                    child->Enabled = true;
                    mBand = child;
                    mPosition = kChildFirstRow;
                };
                if (length < mPosition / 2.3 + 10 && !QRChildBand1->ForceNewPage)
                    moveTo(QRChildBand1);
                else if (length < (mPosition - 120) / 2.3 + 20 && mRowCount > 40 && !QRChildBand2->ForceNewPage &&
                         QRChildBand1->ForceNewPage)
                    moveTo(QRChildBand2);
                else if (length < (mPosition - 120) / 2.3 + 30 && mRowCount > 60 && !QRChildBand3->ForceNewPage &&
                         QRChildBand2->ForceNewPage)
                    moveTo(QRChildBand3);
            }
    }

    // The dotted end line under the last row.
    endline = mBand->Add<TQRShape>();
    endline->PenWidth = 2;
    endline->PenStyle = Qt::DotLine;
    const double width = mRows.empty() ? mBand->Width() : mRows.back().separator->Width;
    endline->SetBounds(0, mPosition - 7, width, 1);
    mBand->Height = std::max(mBand->Height, mPosition);

    AssayVersion->SetCaption((AssayName == QStringLiteral("MultiDrevane") ? QStringLiteral("Drevane") : AssayName) +
                             QStringLiteral(" Version ") + VersionText);
    Company->SetCaption(CompanyName);
}

void TFormTrovlanePrint::Print(bool preview)
{
    BuildReport();
    if (preview)
        TrovlanePage.Preview(&mPage);
    else if (TrovlanePage.PrinterSetup(&mPage))
        TrovlanePage.Print();
}
