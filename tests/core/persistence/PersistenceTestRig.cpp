/*
 * Supplies the persistence tests with a working engine on a simulated driver, predictable events
 * and a host whose answers are scripted. The rig's constructor sets up the library, engine and
 * detection columns, and its destructor undoes the process-wide settings so that no test affects
 * the next. FillSample puts events into the live repository, LayoutForSample adds plots, regions
 * and gates to them, and a session from Open then receives them as data sets. While a data set is
 * written or read, the engine's hooks store and restore sample ID and counter, and can be told to
 * fail.
 */
#include "PersistenceTestRig.h"

#include "files/CZarvoCSVFile.h"
#include "files/CZarvoFile.h"
#include "gating/CZarvoKeywordWriter.h"

#include <QFile>

#include <stdexcept>

namespace persistence_test
{
// These are static because the callback is a plain function pointer without an object. All tests
// in the process share them, so the rig resets them at both ends of its life.
std::deque<bool> HostAnswers::answers;
QStringList HostAnswers::messages;
std::function<void()> HostAnswers::onQuestion;

bool HostAnswers::Callback(const char* message, const char* first, const char* second)
{
    messages << QString::fromUtf8(message) + " [" + first + "|" + second + "]";
    // The hook runs before an answer is taken, so it can still queue the answer to this very
    // question. With nothing queued the answer is false.
    if (onQuestion)
        onQuestion();
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

void HostAnswers::Reset()
{
    answers.clear();
    messages.clear();
    onQuestion = nullptr;
}

int PersistEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    // A test sets a nonzero result to make the write fail before any keyword is added.
    if (beginWriteResult != 0)
        return beginWriteResult;
    CZarvoKeywordWriter::Target target;
    if (CZarvoKeywordWriter::OpenTarget(file, false, target) != 0)
        return 1;
    // The writer has to use the delimiter of the file's own text, because its keywords are
    // appended to that text.
    CZarvoKeywordWriter writer(target.delimiter);
    QString id;
    GetSampleID(id);
    writer.AddInt("$PAR", GetActiveEventRepository()->GetNumParameters());
    writer.AddInt("ZRV$SAMPLECOUNTER", GetSampleCounter());
    writer.Add("ZRV$SAMPLEID", id);
    writer.Add("$CYT", QStringLiteral("Zarvo Tivan96"));
    return CZarvoKeywordWriter::AppendToText(file, target, writer.Text());
}

int PersistEngine::EndWriteFCS(CZarvoFCSFile* /*file*/)
{
    if (throwInEndWrite)
        throw std::runtime_error("analysis text failed");
    return 0;
}

int PersistEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    if (throwInBeginRead)
        throw CZarvoFileException(0, QStringLiteral("read failed"));
    // A keyword missing from the file leaves the engine's current value as it was.
    QString value;
    if (file->GetKeywordValue("ZRV$SAMPLEID", value) == 0)
        SetSampleID(value);
    if (file->GetKeywordValue("ZRV$SAMPLECOUNTER", value) == 0)
        SetSampleCounter(value.toInt());
    return 0;
}

int PersistEngine::GetAssaySpecificSectionText(QString& text)
{
    text = sectionText;
    return 0;
}

int PersistEngine::WriteCSV(CZarvoCSVFile* file)
{
    ++csvRows;
    // After FillSample(2, 200) the row reads "2,200".
    file->WriteString(QStringLiteral("%1,%2\r\n").arg(GetSampleCounter()).arg(GetActiveEventRepository()->GetNumEvents()));
    return 0;
}

PersistenceRig::PersistenceRig(int channels) : driver(channels, 40000, 16)
{
    HostAnswers::Reset();
    // The root folder must be in the environment before the library is initialised. The checks
    // here are EXPECT because ASSERT returns from the function, which a constructor does not
    // allow.
    qputenv("ZARVO_ROOT", root.path().toUtf8());
    EXPECT_TRUE(InitZarvo13());
    engine.prepareDetection = [this](CTestAssayEngine& e) {
        CZarvoEventRepository* r = e.GetActiveEventRepository();
        r->SetPoolSize(20000);
        if (r->Create(kColumns, false) != 0)
            return 1;
        r->SetParameterName(kFsc, "Forward Scatter", "FS-P", false, false);
        r->SetParameterName(kSsc, "Side Scatter", "SS-P", false, false);
        r->SetParameterName(kFl1, "Green", "FL1-P", false, false);
        r->SetParameterName(kTime, "Time", "TIME", false, false);
        // Ties the detectors to the columns named above: photodiode 0 to forward scatter, and the
        // first two PMTs to side scatter and green.
        driver.SetPDParamNo(0, kFsc);
        driver.SetPMTParamNo(0, kSsc);
        driver.SetPMTParamNo(1, kFl1);
        return 0;
    };
    EXPECT_EQ(engine.Initialize(&driver), 0);
    persistence = engine.GetPersistenceEngine();
    // Taken once, this stays the live repository even when a test later activates an overlay, so
    // FillSample keeps writing to the live one.
    repository = engine.GetActiveEventRepository();
    gating = engine.GetRegionGatingEngine();
}

PersistenceRig::~PersistenceRig()
{
    // The fault hook goes first, so that faults a test injected do not hit the file work of the
    // shutdown.
    CZarvoFile::SetFaultHook(nullptr);
    engine.Shutdown();
    CZarvoLibraryContext::Instance().Reset();
    ZarvoSystem::ResetServices();
    qunsetenv("ZARVO_ROOT");
    HostAnswers::Reset();
}

float PersistenceRig::Value(int sample, int event, int parameter) const
{
    if (parameter == kTime)
        return 0.001f * event;
    // Values are whole numbers from 0 to 999, which float holds exactly, so they can be recomputed
    // and compared. For sample 2, event 3 and a parameter numbered 1 that is not the time: 3 * 8 +
    // 26 + 101 = 151.
    return float((event * (7 + parameter) + sample * 13 + parameter * 101) % 1000);
}

void PersistenceRig::FillSample(int sample, int events)
{
    repository->ClearAllEvents();
    for (int i = 0; i < events; ++i)
    {
        float* row = nullptr;
        ASSERT_EQ(repository->CreateEventA(row), 0);
        for (int p = 0; p < kColumns; ++p)
            row[p] = Value(sample, i, p);
    }
    engine.SetSampleCounter(sample);
    engine.SetSampleID(QStringLiteral("Sample %1").arg(sample));
}

// Expects FillSample to have run, since the events are evaluated at the end. Names and limits
// depend on the sample, so layouts can be told apart: sample 2 gets Rect2 from 200 to 600, gate G2
// and marker H2 up to 502.
void PersistenceRig::LayoutForSample(int sample)
{
    gating->SetEventRepository(repository);
    quint16 mask = 0;
    ASSERT_EQ(gating->SetDotPlotParams(0, kFsc, kSsc, mask), 0);
    ASSERT_EQ(gating->SetPlotType(0, ZarvoDotPlot, mask), 0);
    ASSERT_EQ(gating->SetHistogramParam(1, kFl1, mask), 0);
    ASSERT_EQ(gating->SetPlotType(1, ZarvoHistogramPlot, mask), 0);
    const QString name = QStringLiteral("Rect%1").arg(sample);
    ASSERT_EQ(gating->AddRectMarkerToPlot(0, name, 100.0f * sample, 0.0f, 100.0f * sample + 400.0f, 600.0f, 255), 0);
    // The marker enters the region list before the gate that refers to R0 is created, and the gate
    // exists before it is applied to the histogram.
    ASSERT_EQ(gating->AddPlotMarkerToRegionList(0, name), 0);
    ASSERT_EQ(gating->CreateGate(QStringLiteral("G%1").arg(sample), "R0"), 0);
    ASSERT_EQ(gating->ApplyGateToPlot(1, QStringLiteral("G%1").arg(sample)), 0);
    ASSERT_EQ(gating->AddHistogramMarkerToPlot(1, QStringLiteral("H%1").arg(sample), 50.0f, 500.0f + sample, 40, 7), 0);
    gating->EvaluateAllEvents();
    gating->EvaluateAllActiveGates();
}

CZarvoFCSSession* PersistenceRig::Open(const QString& name, ZarvoAccessMode mode)
{
    CZarvoFCSSession* session = nullptr;
    // A failed open is recorded but does not end the test, so a caller that depends on the session
    // checks the pointer itself.
    EXPECT_EQ(persistence->OpenFCSSession(Utf8(name).constData(), mode, session, false, false), 0);
    return session;
}

void PersistenceRig::EnableHostQuestions(bool on)
{
    engine.RegisterDisplayFileWriteError(on ? &HostAnswers::Callback : nullptr);
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so callers check the size before they
    // look at the content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace persistence_test
