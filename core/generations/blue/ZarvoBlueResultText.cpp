/*
 * Gathers what a result file needs from an assay engine and its drivers, repository and worklist,
 * and writes it as the header block or as fields appended to a CRow. The simple getters turn a
 * missing object into 0 or an empty text, so a row can be written without a driver. The row
 * functions append in call order and write the same number of fields on each path, which keeps the
 * columns in line. UsersAndWorklist ends the line, so it has to be called last.
 */
#include "generations/blue/ZarvoBlueResultText.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/ZarvoFcsFormat.h"
#include "generations/2011/CZarvoEventRepository2011.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoRectRegion.h"
#include "platform/ZarvoClock.h"
#include "worklist/CZarvoWorklist.h"

#include <cmath>

namespace ZarvoBlueResultText
{
QString SerialNumber(CZarvoAssayEngine& engine)
{
    QString serial;
    if (CZarvoInstrumentDriver* driver = engine.GetInstrumentDriver())
        driver->GetSerialNumber(serial);
    return serial;
}

QString HeaderBlock(CZarvoAssayEngine& engine, const HeaderForm& form)
{
    QString name;
    QString version;
    engine.GetName(name);
    engine.GetVersion(version);
    // The suffix is added before the name goes through Clean, and the same mode adds the barcode
    // line further down.
    if (engine.GetAutomationMode())
        name += QStringLiteral(" for ZarvoLink Automation Server");
    const QString indent = form.indentLines ? QStringLiteral(" ") : QString();
    QString text;
    if (form.dateLine)
        text += QLatin1String(form.dateLabel) + DateText(ZarvoClock::WallSeconds()) + QStringLiteral("\r\n");
    text += QStringLiteral("Instrument Serial Number - ") + Clean(SerialNumber(engine)) + QStringLiteral("\r\n");
    text += indent + QStringLiteral("Software Name - ") + Clean(name) + QStringLiteral("\r\n");
    text += indent + QStringLiteral("Version Number - ") + Clean(version) + QStringLiteral("\r\n");
    if (engine.GetAutomationMode())
        text += QStringLiteral("Plate Barcode - ") + engine.GetPlateBarcode() + QStringLiteral("\r\n");
    text += QStringLiteral("\r\n");
    return text;
}

QString WorklistName(CZarvoAssayEngine& engine)
{
    // The engine's own name is the starting value; an active worklist is then given the same
    // string to fill in.
    QString name = engine.GetWorklistFileName();
    if (CZarvoWorklist* worklist = engine.GetActiveWorklist())
        worklist->GetWorklistFileName(name);
    return name;
}

QString DateText(qint64 seconds)
{
    return ZarvoFcsFormat::DateText(seconds);
}

QString TimeText(qint64 seconds)
{
    return ZarvoFcsFormat::TimeText(seconds);
}

qint64 AcquisitionStamp(CZarvoAssayEngine& engine)
{
    qint64 stamp = 0;
    if (CZarvoEventRepository* repository = engine.GetActiveEventRepository())
        repository->GetTimeStamp(stamp);
    return stamp;
}

// Putting x = p1 + t1 y into y = p2 + t2 x gives y = (t2 p1 + p2) / (1 - t1 t2). With p1 = 1, p2 =
// 2 and tangents 0 and 0.5, y is 2.5 and x is 1. When the denominator is 0, y becomes 0 and x is
// left at p1.
Crossing MarkerCrossing(double p1, double a1, double p2, double a2, float degreeFactor)
{
    if (degreeFactor != 0.0f)
    {
        // Every step of this branch stays in float, since a wider intermediate value could change
        // the last digits and so a rounded result.
        const float t1 = std::tan(static_cast<float>(a1) * degreeFactor);
        const float t2 = std::tan(static_cast<float>(a2) * degreeFactor);
        const float d = 1.0f - t1 * t2;
        const float y = d == 0.0f ? 0.0f : (t2 * static_cast<float>(p1) + static_cast<float>(p2)) / d;
        return {t1 * y + static_cast<float>(p1), y};
    }
    // An angle of exactly 0 gives a tangent of exactly 0 without asking Tangent.
    const double k1 = a1 == 0.0 ? 0.0 : CZarvoDotPlotMarker::Tangent(static_cast<float>(a1));
    const double k2 = a2 == 0.0 ? 0.0 : CZarvoDotPlotMarker::Tangent(static_cast<float>(a2));
    const double denominator = 1.0 - k1 * k2;
    const double y = denominator == 0.0 ? 0.0 : (k2 * p1 + p2) / denominator;
    return {p1 + k1 * y, y};
}

int HighVoltage(CZarvoAssayEngine& engine, int pmt)
{
    int volts = 0;
    if (CZarvoRunDriver* run = engine.GetRunDriver())
        if (run->GetPMHighVoltage(pmt, volts) != 0)
            volts = 0;
    return volts;
}

long ForwardScatterGain(CZarvoAssayEngine& engine)
{
    int setting = 0;
    if (CZarvoRunDriver* run = engine.GetRunDriver())
        if (run->GetPDGain(0, setting) != 0)
            setting = 0;
    // A setting of 4 gives 8. Without a driver or after a failed read the setting is 0, and so is
    // the gain.
    return FscGain(setting);
}

long MasterThreshold(CZarvoAssayEngine& engine)
{
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    return detection ? detection->GetMasterThreshold() : 0;
}

void GatingCorners(CRow& row, CZarvoAssayEngine& engine, CZarvoRegion* rectangle)
{
    auto* rect = dynamic_cast<CZarvoRectRegion*>(rectangle);
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    if (!rect || !repository)
    {
        // Four dashes stand for the four corner fields, so the columns after them do not move.
        row.Dashes(4, "---");
        return;
    }
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    rect->GetRect(x1, y1, x2, y2);
    int linear = 0;
    int kind = 0;
    CZarvoEventRepository2011* blue = CZarvoEventRepository2011::Of(repository);
    // X counts as linear only when the repository is a 2011 one, the type lookup succeeds and
    // linear comes back as 1; otherwise 10^x is written. A stored 2.5 prints as 316.23 on a
    // logarithmic axis and as 2.50 on a linear one.
    const bool xLinear = blue && blue->GetParamType(rect->GetXParameter(), linear, kind) == 0 && linear == 1;
    row.Fixed(Decades(x1, xLinear), 2).Fixed(Decades(y1, false), 2);
    row.Fixed(Decades(x2, xLinear), 2).Fixed(Decades(y2, false), 2);
}

void MarkerCross(CRow& row, const CZarvoDotPlotMarker* first, const CZarvoDotPlotMarker* second, AngleRule angles)
{
    // A missing marker counts as intercept 0 and angle 0. With both missing the lines cross at 0,
    // 0 and the row gets 1, 1, 0, 0, because 10^0 is 1.
    const double p1 = first ? first->GetIntercept() : 0.0, a1 = first ? first->GetAngle() : 0.0;
    const double p2 = second ? second->GetIntercept() : 0.0, a2 = second ? second->GetAngle() : 0.0;
    const Crossing cross = MarkerCrossing(p1, a1, p2, a2);
    row.Int(RoundHalfDown(Decades(cross.x, false))).Int(RoundHalfDown(Decades(cross.y, false)));
    // An angle of 2.7 prints as 2 when truncated and as 3 when rounded, and -2.7 as -2 or -3; 2.5
    // prints as 2 under both rules.
    if (angles == AngleRule::RoundHalfDown)
        row.Int(RoundHalfDown(a1)).Int(RoundHalfDown(a2));
    else
        row.Int(static_cast<long long>(a1)).Int(static_cast<long long>(a2));
}

void TimesAndVolume(CRow& row, CZarvoAssayEngine& engine, const double* gatedCount)
{
    CZarvoEventRepository* repository = engine.GetActiveEventRepository();
    const double events = repository ? repository->GetNumEvents() : 0.0;
    const double volume = engine.CalculateFlowVolume();
    const qint64 stamp = AcquisitionStamp(engine);
    row.Fixed(Ratio(events, volume), 1);
    // The count comes as a pointer so that a gated count of 0, printed as 0.0, differs from no
    // count at all, printed as a dash. A volume of 0 gives 0.0 through Ratio.
    if (gatedCount)
        row.Fixed(Ratio(*gatedCount, volume), 1);
    else
        row.Dashes(1, "---");
    // The duration is scaled by 0.001, so 4500 prints as 4.5.
    row.Fixed(volume, 2).Fixed(static_cast<double>(engine.CalculateFlowDuration()) * 0.001, 1);
    row.Text(DateText(stamp)).Text(TimeText(stamp));
    row.Text(DateText(engine.GetAnalysisTime())).Text(TimeText(engine.GetAnalysisTime()));
}

void UsersAndWorklist(CRow& row, CZarvoAssayEngine& engine, const QString& worklist)
{
    QString login;
    QString fullName;
    engine.GetCurrentUserInfo(login, fullName);
    row.Text(Clean(login)).Text(Clean(fullName));
    // Raw adds no blank and no comma, so the line ends right after the worklist name.
    row.Raw(Clean(worklist)).Raw(QStringLiteral("\r\n"));
}
} // namespace ZarvoBlueResultText
