// A small repository with named parameters and an engine attached to it, for the gating tests.
#pragma once

#include "events/CZarvoEventRepository.h"
#include "gating/CZarvoRegionGatingEngine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace gating_test
{
// Parameter columns of the fixture's repository.
enum Column
{
    kFsc = 0,
    kSsc = 1,
    kFl1 = 2,
    kTime = 3,
    kColumns = 4
};

struct GatingFixture : ::testing::Test
{
    CZarvoEventRepository repository{false};
    CZarvoRegionGatingEngine engine;

    void SetUp() override { Prepare(10000); }

    void Prepare(int capacity)
    {
        ASSERT_EQ(repository.SetPoolSize(capacity), 0);
        ASSERT_EQ(repository.Create(kColumns, false), 0);
        ASSERT_EQ(repository.SetParameterName(kFsc, "Forward Scatter", "FSC", false, false), 0);
        ASSERT_EQ(repository.SetParameterName(kSsc, "Side Scatter", "SSC", false, false), 0);
        ASSERT_EQ(repository.SetParameterName(kFl1, "Green Fluorescence", "FL1", false, false), 0);
        ASSERT_EQ(repository.SetParameterName(kTime, "Time", "TIME", false, false), 0);
        engine.SetEventRepository(&repository);
    }

    void AddEvent(float fsc, float ssc, float fl1 = 0.0f, float time = 0.0f)
    {
        float* row = nullptr;
        ASSERT_EQ(repository.CreateEventA(row), 0);
        row[kFsc] = fsc;
        row[kSsc] = ssc;
        row[kFl1] = fl1;
        row[kTime] = time;
    }

    // Plot `plot` as a dot plot of FSC against SSC.
    void MakeDotPlot(int plot)
    {
        quint16 mask = 0;
        ASSERT_EQ(engine.SetDotPlotParams(plot, kFsc, kSsc, mask), 0);
        ASSERT_EQ(engine.SetHistogramParam(plot, kFl1, mask), 0);
        ASSERT_EQ(engine.SetPlotType(plot, ZarvoDotPlot, mask), 0);
    }

    // A rectangle marker made global; returns its region number.
    int AddGlobalRect(int plot, const QString& name, float x1, float y1, float x2, float y2)
    {
        EXPECT_EQ(engine.AddRectMarkerToPlot(plot, name, x1, y1, x2, y2, 255), 0);
        EXPECT_EQ(engine.AddPlotMarkerToRegionList(plot, name), 0);
        CZarvoRegion* region = nullptr;
        EXPECT_EQ(engine.FindRegion(name, region), 0);
        return engine.GetRegionIndex(region);
    }
};
} // namespace gating_test
