// The dose-response fit of one plate: 96 noisy points of a falling curve (target 1 ms); and recomputing and
// repainting the dose-response tab after a change of a 96-well group (target 5 ms): the responses are read
// from 1,000 events a well, the curve is fitted and the plot painted.
#include "model/FitIC50Curve.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "plots/TPlotBase.h"
#include "regions/TAnalysisMethod.h"
#include "plots/TIC50Frame.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Times the curve fit alone and then the whole tab around it. The 96 points are made once, before
// the timed loop, from a fixed seed, so repeated runs fit the same data. For the tab,
// TDoseBenchRun items hold the events, a group in a model collects the runs, and the loop calls
// the frame's slots directly and renders its plot into an image.
void BM_DoseResponseFit96(benchmark::State& state)
{
    std::mt19937 random(96);
    std::normal_distribution<double> noise(0.0, 3.0);
    std::vector<double> x, y;
    for (int i = 0; i < 96; ++i)
    {
        // The doses are evenly spaced in the logarithm, two and a half decades to either side of
        // 2.5e-6: about 7.9e-9 at i = 0 and 7.9e-4 at i = 95.
        x.push_back(2.5e-6 * std::pow(10.0, -2.5 + 5.0 * i / 95.0));
        y.push_back(ic50CurveValue(x.back(), 100.0, 4.0, 2.5e-6) + noise(random));
    }
    for (auto _ : state)
    {
        double bottom = 0, top = 0, ic50 = 0;
        const bool fitted = fitIC50Curve(x.data(), y.data(), int(x.size()), bottom, top, ic50);
        benchmark::DoNotOptimize(fitted);
        benchmark::DoNotOptimize(ic50);
    }
}
BENCHMARK(BM_DoseResponseFit96)->Unit(benchmark::kMicrosecond);

// Fills the inherited fields directly with one float parameter, so an event is 4 bytes. The
// parameter list, the event size and the event count must agree with the bytes stored.
class TDoseBenchRun : public TRunItem
{
public:
    TDoseBenchRun(int well, double dose, float response, std::mt19937& random)
    {
        // Wells are numbered along rows of 12: well 95 is row 7, column 11.
        setRow(well / 12);
        setColumn(well % 12);
        setQuantity(dose);
        TParamInfo info;
        info.name = QStringLiteral("GRN-B-HLin");
        info.bits = 32;
        info.bytes = 4;
        info.range = 1024.0;
        mParameters = {info};
        mRawParameters = mParameters;
        mEventSize = mRawEventSize = 4;
        // The response must be above zero, since the distribution needs a positive deviation.
        std::normal_distribution<float> spread(response, 0.05f * response);
        std::vector<float> values(1000);
        for (float& value : values)
            value = spread(random);
        mEvents = QByteArray(reinterpret_cast<const char*>(values.data()), qsizetype(values.size() * 4));
        mRawEvents = mEvents;
        mEventCount = int(values.size());
    }
};

void BM_DoseResponseTabRefresh96(benchmark::State& state)
{
    TAnalysisMethod method;
    method.setMetric(TAnalysisMethod::kArithmeticMean);
    method.setMeanParamString(QStringLiteral("GRN-B-HLin"));
    TGroupModel model;
    auto* group = new TAnalysedGroup;
    model.appendTopLevelItem(group);
    group->setAnalysisMethod(&method);
    std::mt19937 random(96);
    std::vector<std::unique_ptr<TDoseBenchRun>> runs;
    for (int well = 0; well < 96; ++well)
    {
        const double dose = 2.5e-7 * std::pow(10.0, -2.5 + 5.0 * well / 95.0);
        runs.push_back(std::make_unique<TDoseBenchRun>(well, dose, float(ic50CurveValue(dose, 100.0, 8.0, 2.5e-7) + 10.0),
                                                       random));
        group->addRun(runs.back().get());
    }
    group->setCurrentItem(nullptr);
    {
        TIC50Frame frame;
        frame.resize(620, 420);
        frame.setGroupModel(&model);
        model.setCurrentGroup(group);
        frame.show();
        // Delivers the pending show and layout events before the plot's size is read for the
        // image.
        QApplication::processEvents();
        QImage image(frame.plot()->size(), QImage::Format_ARGB32_Premultiplied);
        for (auto _ : state)
        {
            // Set again in each pass, so that no pass starts from a group left unchanged.
            group->setChanged(true);
            frame.slotGroupChanged();
            frame.slotRefresh();
            frame.plot()->render(&image);
        }
        if (!group->curvePoints().isEmpty() && group->icValue() <= 0.0)
            state.SkipWithError("the curve did not fit");
    }
    // On return the runs are destroyed first, then the model, then the method; the group is
    // detached while all of them still exist.
    group->setGroup(nullptr);
    group->setAnalysisMethod(nullptr);
}
BENCHMARK(BM_DoseResponseTabRefresh96)->Unit(benchmark::kMillisecond);
} // namespace
