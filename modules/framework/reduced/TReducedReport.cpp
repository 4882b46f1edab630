/*
 * Builds a one-page report from items given in page millimetres, which it converts to report
 * pixels inside the detail band. A derived report calls BeginPage first, then the placing methods,
 * then Output. Named labels are also kept in a map, from which Caption reads them back.
 */
#include "reduced/TReducedReport.h"

#include "app/TCommonZarvo.h"
#include "forms/TADAQFormBase.h"

#include <QLineEdit>
#include <QSpinBox>

namespace
{
// Where the detail band begins on the page: below the header and the sample block.
constexpr double kBodyTopMm = 70;
constexpr double kFooterMm = 4.5;
} // namespace

TReducedReport::TReducedReport(TADAQFormBase& form, const QString& title, double bodyMm) : mForm(form), mTitle(title)
{
    // Zoom has to be set before the heights below, because Px converts with it: 10 mm at 0.8 give
    // about 30.2 pixels.
    Report.ReportTitle = QString();
    Report.DocumentName = title;
    Report.MarginsMm = QMarginsF(10, 10, 10, 10);
    Report.Zoom = 0.8;
    DetailBand->Height = Px(bodyMm);
    PageFooter->Height = Px(kFooterMm);
}

double TReducedReport::Px(double mm) const
{
    return TQRUnits::MmToPixels(mm, Report.Zoom);
}

void TReducedReport::BeginPage(bool acquiring)
{
    ClearBands();
    // The map holds plain pointers to labels in the bands, so it is emptied together with them.
    mItems.clear();
    const TACommonZarvo* common = TACommonZarvo::Instance();
    BuildPageHeader(mTitle, common ? common->VersionInfo.GetVersionText() : QString());
    const int sample = mForm.EditSampleNo ? mForm.EditSampleNo->value() : 1;
    const QString sampleId = mForm.EditSampleID ? mForm.EditSampleID->text() : QString();
    BuildTitleBlock(SampleInfo(mForm, sample, sampleId, acquiring));
}

TQRLabel* TReducedReport::Place(const QString& name, double topMm, double leftMm, const QString& text, double points,
                                bool bold, TQRAlignment alignment)
{
    auto* label = DetailBand->Add<TQRLabel>();
    label->Font = QFont(QStringLiteral("Arial"));
    label->Font.setPointSizeF(points);
    label->Font.setBold(bold);
    label->Alignment = alignment;
    // The width starts at 0, so leftMm is the anchor: SetCaption then fits the label to the right
    // of it, to its left when right-justified, or around it when centred. Font and alignment must
    // be set before that. A top of 100 mm lies 30 mm down the band.
    label->SetBounds(Px(leftMm), Px(topMm - kBodyTopMm), 0, 0);
    label->SetCaption(text);
    if (!name.isEmpty())
        mItems[name] = label;
    return label;
}

QString TReducedReport::Caption(const QString& name) const
{
    const auto found = mItems.find(name);
    return found == mItems.end() ? QString() : found->second->Caption();
}

void TReducedReport::PlacePicture(const QImage& image, double topMm, double leftMm)
{
    auto* picture = DetailBand->Add<TQRImage>();
    picture->Stretch = true;
    picture->SetBounds(Px(leftMm), Px(topMm - kBodyTopMm), Px(90), Px(80));
    picture->SetImage(image);
}

void TReducedReport::PlaceReviewerLine(double topMm, double leftMm)
{
    // No label comes back when the line is not shown, and then no name is recorded.
    if (TQRLabel* review = AddReviewerLine(DetailBand, Px(leftMm), Px(topMm - kBodyTopMm)))
        mItems[QStringLiteral("lbReviewBy")] = review;
}

bool TReducedReport::Output(bool preview)
{
    return Run(&mForm, preview, mForm.EngineHandle, QString());
}
