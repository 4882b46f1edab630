/*
 * These helpers write the closing cells of a dye assay row, taking values from a CSource and
 * appending them to the caller's CRow. Their order of calls is the column order, and
 * UsersAndWorklist has to come last because it ends the line.
 */
#include "generations/blue/ZarvoDyeResultSource.h"

#include "generations/blue/ZarvoBlueResultText.h"

namespace ZarvoDyeResultRow
{
using namespace ZarvoBlueResultText;

void GatingCorners(CRow& row, CSource& source, int region, bool on)
{
    Rectangle rect;
    // With gating off, the source is not asked for a rectangle at all.
    if (!on || !source.GatingRectangle(region, rect))
    {
        row.Dashes(4, "---");
        return;
    }
    row.Fixed(Decades(rect.x1, rect.xLinear), 2).Fixed(Decades(rect.y1, false), 2);
    row.Fixed(Decades(rect.x2, rect.xLinear), 2).Fixed(Decades(rect.y2, false), 2);
}

void MarkerCross(CRow& row, CSource& source, int first, int second)
{
    Line a, b;
    source.MarkerLine(first, a);
    source.MarkerLine(second, b);
    // The lines are x = a + k1 y and y = b + k2 x. With a = 2, b = 1.2, k1 = 0.5 and k2 = 0.4, y
    // is 2 / 0.8 = 2.5 and x is 3.25. A zero denominator sets y to 0 and leaves x at the first
    // intercept.
    const double k1 = a.angle == 0.0 ? 0.0 : a.tangent;
    const double k2 = b.angle == 0.0 ? 0.0 : b.tangent;
    const double denominator = 1.0 - k1 * k2;
    const double y = denominator == 0.0 ? 0.0 : (k2 * a.intercept + b.intercept) / denominator;
    const double x = a.intercept + k1 * y;
    row.Int(RoundHalfDown(Decades(x, false))).Int(RoundHalfDown(Decades(y, false)));
    row.Int(static_cast<long long>(a.angle)).Int(static_cast<long long>(b.angle));
}

void TimesAndVolume(CRow& row, CSource& source, const double* gatedCount)
{
    const double events = source.TotalEvents();
    const double volume = source.FlowVolume();
    row.Fixed(Ratio(events, volume), 1);
    if (gatedCount)
        row.Fixed(Ratio(*gatedCount, volume), 1);
    else
        row.Dashes(1, "---");
    row.Fixed(volume, 2).Fixed(source.FlowDurationMs() * 0.001, 1);
    row.Text(source.AcquisitionDate()).Text(source.AcquisitionTime());
    row.Text(source.AnalysisDate()).Text(source.AnalysisTime());
}

void UsersAndWorklist(CRow& row, CSource& source)
{
    row.Text(source.UserLogin()).Text(source.UserFullName());
    row.Raw(source.Worklist()).Raw(QStringLiteral("\r\n"));
}
} // namespace ZarvoDyeResultRow
