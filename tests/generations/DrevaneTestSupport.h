// What the apoptosis-enzyme tests share: an engine whose protected parts they reach, protocols whose step
// times they read, the small tube instrument, result rows written to a file, and an engine holding events
// with the assay's two plots.
#pragma once

#include "CZarvoDrevaneAssayEngine.h"

#include "events/CZarvoEventRepository.h"
#include "files/CZarvoCSVFile.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QFile>

#include <gtest/gtest.h>

struct DrevaneProbe : CZarvoDrevaneAssayEngine
{
    void SetConfiguration(short configuration) { m_shInstrumentType = configuration; }
    void CallUpdateInstrumentDriver(int configuration, bool engineLayout)
    {
        UpdateInstrumentDriver(GetInstrumentDriver(), configuration, engineLayout);
    }
    void SetUsers(const QString& login, const QString& full)
    {
        m_strUserName = login;
        m_strFullUserName = full;
    }
};

// A protocol of the test's own whose step times it reads.
template <class Protocol> struct StepTimes : Protocol
{
    long Time(int step) const { return this->m_vecSteps[static_cast<std::size_t>(step - 1)].lnTimeAllocated; }
};

namespace DrevaneCsv
{
// Appends the engine's row to the file at path (made when missing); the whole file as Latin-1 text.
inline QString Write(CZarvoAssayEngine& engine, const QString& path)
{
    {
        CZarvoCSVFile file;
        EXPECT_EQ(file.Open(path, QFile::exists(path) ? ZarvoUpdate : ZarvoCreate), 0);
        EXPECT_EQ(engine.WriteCSV(&file), 0);
    }
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return QString::fromLatin1(in.readAll());
}
} // namespace DrevaneCsv

// A six-channel engine (configuration 6) holding events, the gating dot plot 0 of FSC-HLog against
// YLW-HLog and the enzyme/viability plot 1 of YLW-HLog against RED-HLog.
struct DrevaneEventsRig
{
    static constexpr int kFscLog = 5, kYlwLog = 2, kRedLog = 3, kYlwLin = 7, kRedLin = 8;

    CTestInstrumentDriver driver{6, 40000, 12};
    DrevaneProbe engine;
    CZarvoRegionGatingEngine* gating = nullptr;
    CZarvoEventRepository* repository = nullptr;

    DrevaneEventsRig()
    {
        EXPECT_EQ(engine.Initialize(&driver), 0);
        gating = engine.GetRegionGatingEngine();
        repository = engine.GetActiveEventRepository();
        quint16 mask = 0;
        EXPECT_EQ(gating->SetPlotType(0, ZarvoDotPlot, mask), 0);
        EXPECT_EQ(gating->SetDotPlotParams(0, kFscLog, kYlwLog, mask), 0);
        EXPECT_EQ(gating->SetPlotType(1, ZarvoDotPlot, mask), 0);
        EXPECT_EQ(gating->SetDotPlotParams(1, kYlwLog, kRedLog, mask), 0);
    }
    ~DrevaneEventsRig() { engine.Shutdown(); }

    // An event by its substrate and dye heights (linear), their decades and forward scatter's decade.
    void Add(float ylw, float red, float fscLog = 3.0f)
    {
        float* row = nullptr;
        ASSERT_EQ(repository->CreateEventA(row), 0);
        row[kFscLog] = fscLog;
        row[kYlwLin] = ylw;
        row[kRedLin] = red;
        row[kYlwLog] = ylw > 0 ? std::log10(ylw) : 0.0f;
        row[kRedLog] = red > 0 ? std::log10(red) : 0.0f;
    }
    // The quadrant marker on plot 1 at (x, y) in data units (its lines split the linear partners of the
    // logarithmic axes), both lines upright.
    void Quadrants(float x = 100.0f, float y = 100.0f)
    {
        ASSERT_EQ(gating->AddQuadstatMarkerToPlot(1, "Q1", x, y, 0, 0), 0);
    }
    // The rectangular gate region on plot 0 and the gate "Plot 1" on plot 1 made of it.
    void Gate(float x1, float y1, float x2, float y2)
    {
        ASSERT_EQ(gating->AddRectMarkerToPlot(0, "GR", x1, y1, x2, y2, 255), 0);
        ASSERT_EQ(gating->AddPlotMarkerToRegionList(0, "GR"), 0);
        ASSERT_EQ(gating->CreateGate("Plot 1", "GR"), 0);
        ASSERT_EQ(gating->ApplyGateToPlot(1, "Plot 1"), 0);
        ASSERT_EQ(gating->EvaluateAllEvents(), 0);
    }
};
