// The five-parameter build's gate and histogram-marker keywords and its dot-plot marker test; what they
// write parses as FCS with the independent reader.
#include "GatingKeywordSupport.h"

#include "gating/CZarvoKeywordReader.h"
#include "gating/CZarvoKeywordWriter.h"
#include "gating/CZarvoRectRegion.h"
#include "generations/older/CZarvoDotPlotMarkerOlder.h"
#include "generations/older/CZarvoGateOlder.h"
#include "generations/older/CZarvoHistogramMarkerOlder.h"
#include "generations/older/ZarvoOlderColor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace
{
using namespace gating_test;

// Each test starts from a file with the plain base TEXT, and most replace it with keywords of
// their own before reading.
class OlderGatingKeywords : public GatingFixture
{
protected:
    void SetUp() override
    {
        GatingFixture::SetUp();
        dataset.Create(BaseText());
    }
    // Writes the object's keywords behind the TEXT and answers what was written.
    QByteArray Written(CZarvoGatingItem& item)
    {
        // TextEnd is the offset of the TEXT's last byte, so writing starts one byte further on,
        // and the answer is cut at the same place. A HEADER is not part of what the tests compare.
        const qint64 end = dataset.TextEnd();
        EXPECT_EQ(dataset.Write([&](CZarvoFCSFile* file) {
            file->Seek(end + 1, 0);
            return item.WriteFCS(file);
        }),
                  0);
        return dataset.Bytes().mid(int(end) + 1);
    }
    // Answers -1 when the file does not open, which cannot be mistaken for the 0 and 1 of ReadFCS.
    int ReadBack(CZarvoGatingItem& item)
    {
        CZarvoFCSFile file;
        if (file.Open(dataset.path, ZarvoRead) != 0)
            return -1;
        file.SeekToDataset(0);
        return item.ReadFCS(&file);
    }
    // Three rectangles go in first, so the marker is the engine's fourth region and its keywords
    // carry R4. The pointer is for use while the engine lives; the caller does not delete it.
    CZarvoHistogramMarkerOlder* FourthMarker()
    {
        for (int i = 0; i < 3; ++i)
        {
            auto* rect = new CZarvoRectRegion();
            rect->SetName(QString("R%1").arg(i));
            EXPECT_EQ(engine.AddRegion(rect), 0);
        }
        auto* marker = new CZarvoHistogramMarkerOlder();
        marker->SetEngineAndParameters(&engine, "FL1");
        EXPECT_EQ(engine.AddRegion(marker), 0);
        return marker;
    }

    DatasetFile dataset;
};

TEST_F(OlderGatingKeywords, AGateKeepsItsColourInThreeGroupsAndItsNameWhole)
{
    auto* gate = new CZarvoGateOlder(); // the engine owns its gates
    gate->SetEngine(&engine);
    gate->SetName("G");
    gate->SetColor(0xff0000);
    ASSERT_EQ(engine.AddGate(gate), 0);
    // Each colour part has four hex digits: ff0000 becomes 00ff 0000 0000. A gate without a
    // definition writes one blank as the value, since an empty value would put two slashes
    // together, and FCS takes those as a slash inside a value.
    EXPECT_EQ(Written(*gate), "ZRV$G1S/G/ZRV$G1COL/00ff00000000/ZRV$G1DEF/ /");

    // A slash in a name is doubled, so the name comes back whole (these builds cut it at the slash).
    dataset.Create(BaseText("ZRV$G1S/A//B/ZRV$G1COL/0000000000ff/ZRV$G1DEF/TRUE/"));
    ASSERT_EQ(ReadBack(*gate), 0);
    QString name;
    int color = 0;
    gate->GetName(name);
    gate->GetColor(color);
    EXPECT_EQ(name, "A/B");
    EXPECT_EQ(color, 0x0000ff);
    // Writing doubles the slash again, so the name survives reading and writing any number of
    // times.
    EXPECT_TRUE(Written(*gate).startsWith("ZRV$G1S/A//B/ZRV$G1COL/0000000000ff/"));
}

TEST_F(OlderGatingKeywords, ColoursOfAnotherFormAndFcs20DataSetsAreRefused)
{
    auto* owned = new CZarvoGateOlder(); // the engine owns its gates
    CZarvoGateOlder& gate = *owned;
    gate.SetEngine(&engine);
    ASSERT_EQ(engine.AddGate(owned), 0);
    struct Case
    {
        const char* text;
        const char* version;
        int result;
    };
    // In order: a colour with a 0x prefix instead of the twelve digits, a colour with letters that
    // are not hex, a gate without a definition, a good gate in an FCS2.0 data set, and one that is
    // accepted. The accepted case has to stay last, because the colour checked after the loop is
    // the one it leaves in the gate.
    for (const Case& c : {Case{"ZRV$G1S/G/ZRV$G1COL/0xff0000/ZRV$G1DEF/TRUE/", "FCS3.0", 1},
                          Case{"ZRV$G1S/G/ZRV$G1COL/00ff0000zz00/ZRV$G1DEF/TRUE/", "FCS3.0", 1},
                          Case{"ZRV$G1S/G/ZRV$G1COL/00ff00000000/", "FCS3.0", 1},
                          Case{"ZRV$G1S/G/ZRV$G1COL/00ff00000000/ZRV$G1DEF/TRUE/", "FCS2.0", 1},
                          Case{"ZRV$G1S/G/ZRV$G1COL/000000ff0000/ZRV$G1DEF/TRUE/", "FCS3.0", 0}})
    {
        SCOPED_TRACE(c.text);
        dataset.Create(BaseText(c.text), c.version);
        EXPECT_EQ(ReadBack(gate), c.result);
    }
    int color = 0;
    gate.GetColor(color);
    // The middle group of 000000ff0000 is the green part.
    EXPECT_EQ(color, 0x00ff00);
}

TEST_F(OlderGatingKeywords, AHistogramMarkerWritesTwoBoundsAndItsParameter)
{
    CZarvoHistogramMarkerOlder* marker = FourthMarker();
    marker->SetName("M");
    marker->SetColor(0x0000ff);
    marker->SetLowerBound(12.5f);
    marker->SetUpperBound(300.0f);
    ASSERT_EQ(marker->GetParameter(), kFl1);
    // The bounds are written with five decimals, and the parameter goes into a keyword of its own,
    // where P3 is kFl1.
    EXPECT_EQ(Written(*marker), "ZRV$R4S/M/ZRV$R4COL/0000000000ff/ZRV$R4TYP/HISTMARKER/$R4I/P3/"
                                "ZRV$R4DEF/12.50000,300.00000/");

    // A third number in the definition is accepted and changes neither bound; with four numbers,
    // as at the end of the test, the marker is refused.
    for (const char* definition : {"12.50000,300.00000", "12.50000,300.00000,50"})
    {
        SCOPED_TRACE(definition);
        // There is no ZRV$R4TYP here, so the read-back must do without the type. P2 moves the
        // marker from kFl1 to kSsc.
        dataset.Create(BaseText(QByteArray("ZRV$R4S/N/ZRV$R4COL/000000ff0000/$R4I/P2/ZRV$R4DEF/") + definition + "/"));
        // Cleared so that the 12.5 checked below can only have come from the file.
        marker->SetLowerBound(0);
        ASSERT_EQ(ReadBack(*marker), 0);
        EXPECT_EQ(marker->GetLowerBound(), 12.5f);
        EXPECT_EQ(marker->GetUpperBound(), 300.0f);
        EXPECT_EQ(marker->GetParameter(), kSsc);
    }
    dataset.Create(BaseText("ZRV$R4S/N/ZRV$R4COL/000000ff0000/$R4I/P2/ZRV$R4DEF/1,2,3,4/"));
    EXPECT_EQ(ReadBack(*marker), 1);
}

// A value holding another keyword's name is only a value: keywords are read as the TEXT's pairs.
TEST_F(OlderGatingKeywords, AKeywordNameInsideAValueIsNotTheKeyword)
{
    auto* owned = new CZarvoGateOlder(); // the engine owns its gates
    CZarvoGateOlder& gate = *owned;
    gate.SetEngine(&engine);
    ASSERT_EQ(engine.AddGate(owned), 0);
    // The comment's value is "x ZRV$G1S/Fake": a plain search for "ZRV$G1S/" would find it first.
    dataset.Create(BaseText("$COMMENT/x ZRV$G1S//Fake/ZRV$G1S/Real/ZRV$G1COL/000000000000/ZRV$G1DEF/TRUE/"));
    // Twelve zeros are a valid colour, so black does not count as missing.
    ASSERT_EQ(ReadBack(gate), 0);
    QString name;
    gate.GetName(name);
    EXPECT_EQ(name, "Real");
}

TEST_F(OlderGatingKeywords, WhatIsWrittenParsesWithTheIndependentReader)
{
#ifdef ZARVO_PYTHON3
    auto* gate = new CZarvoGateOlder();
    gate->SetEngine(&engine);
    ASSERT_EQ(engine.AddGate(gate), 0);
    // The gate gets its name and colour by reading, so the test covers the whole way from TEXT to
    // object and back to TEXT.
    dataset.Create(BaseText("ZRV$G1S/G//1/ZRV$G1COL/0000000000ff/ZRV$G1DEF/TRUE/"));
    ASSERT_EQ(ReadBack(*gate), 0);
    CZarvoHistogramMarkerOlder* marker = FourthMarker();
    marker->SetName("M");
    // A fresh base file, so the gate and marker keywords found later were written by WriteAll and
    // are not left over from the text above.
    dataset.Create(BaseText());
    ASSERT_EQ(dataset.WriteAll(engine), 0);
    QProcess process;
    process.start(ZARVO_PYTHON3, {ZARVO_FCS_READER, dataset.path, "--json"});
    // Up to a minute for the reader to run to its end.
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray out = process.readAllStandardOutput();
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    // Output that is not JSON gives an empty object, whose "valid" converts to false; the raw
    // output is then shown with the failure.
    EXPECT_TRUE(result["valid"].toBool()) << out.toStdString();
    const QJsonObject keywords = result["datasets"].toArray()[0].toObject()["keywords"].toObject();
    EXPECT_EQ(keywords["ZRV$G1S"].toString(), "G/1");
    EXPECT_EQ(keywords["ZRV$G1COL"].toString(), "0000000000ff");
    EXPECT_EQ(keywords["ZRV$R4S"].toString(), "M");
    // The marker's bounds were never set, so both are written as zero.
    EXPECT_EQ(keywords["ZRV$R4DEF"].toString(), "0.00000,0.00000");
#else
    GTEST_SKIP() << "no Python";
#endif
}

TEST_F(OlderGatingKeywords, TheDotPlotMarkerScalesTheSecondParameterByTheNames)
{
    CZarvoEventRepository r(false);
    ASSERT_EQ(r.SetPoolSize(16), 0);
    ASSERT_EQ(r.Create(3, false), 0);
    ASSERT_EQ(r.SetParameterName(0, "Yellow log", "YLW-HLog", false, false), 0);
    ASSERT_EQ(r.SetParameterName(1, "Red lin", "RED-HLin", false, false), 0);
    ASSERT_EQ(r.SetParameterName(2, "Red log", "RED-HLog", false, false), 0);
    CZarvoRegionGatingEngine gating;
    gating.SetEventRepository(&r);
    // Taken from the marker's own tangent function, so the expected positions do not hang on how
    // exact that function is.
    const float t = CZarvoDotPlotMarkerOlder::OlderTangent(30.0f);
    struct Case
    {
        int second;
        float angle;
        float a;
        float b;
        bool inside;
    };
    const float scale = 4.0f / 4095.0f;
    // A point is inside when a lies above the intercept of 10 plus t times b. In the mixed case b
    // = 1000 counts as about 0.977, and the points lie 0.01 on either side of the line. In the
    // unscaled case a point on the line itself is expected inside, unlike at angle 0, where b
    // plays no part and a = 10 is outside.
    const Case cases[] = {
        // Log against linear: b x 4/4095.
        {1, 30.0f, 10.0f + t * 1000.0f * scale + 0.01f, 1000.0f, true},
        {1, 30.0f, 10.0f + t * 1000.0f * scale - 0.01f, 1000.0f, false},
        // Both logarithmic: unscaled.
        {2, 30.0f, 10.0f + t * 2.0f, 2.0f, true},
        {2, 30.0f, 10.0f + t * 2.0f - 0.01f, 2.0f, false},
        // Angle 0: the intercept alone, strictly.
        {1, 0.0f, 10.0f, 5000.0f, false},
        {1, 0.0f, 10.01f, 5000.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.second) + " " + std::to_string(c.a));
        // The case's row has to be event 0, the one IsInside is asked about.
        r.ClearAllEvents();
        float* row = nullptr;
        ASSERT_EQ(r.CreateEventA(row), 0);
        row[0] = c.a;
        row[c.second] = c.b;
        CZarvoDotPlotMarkerOlder marker;
        // The name of the second parameter has to match the column filled above: its HLin or HLog
        // ending is what differs between the scaled and the unscaled cases.
        marker.SetEngineAndParameters(&gating, "YLW-HLog", c.second == 1 ? "RED-HLin" : "RED-HLog");
        ASSERT_EQ(marker.SetAngle(c.angle), 0);
        marker.SetIntercept(10.0f);
        EXPECT_EQ(marker.IsInside(0), c.inside);
    }
}
} // namespace
