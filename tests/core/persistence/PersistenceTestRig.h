// An assay engine on a stand-in instrument with its persistence engine, in a folder of its own: the
// engine writes a few keywords of its own, the samples are generated, the host's file-write-error
// call-back is scripted.
#pragma once

#include "engine/CZarvoAssayEngine.h"
#include "base/ZarvoLibrary.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "engine/CZarvoPersistenceEngine.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoSystem.h"
#include "sim/fixtures/ZarvoTestDrivers.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

namespace persistence_test
{
// Parameter columns of the engine's repository.
enum Column
{
    kFsc = 0,
    kSsc = 1,
    kFl1 = 2,
    kTime = 3,
    kColumns = 4
};

// The engine's own keywords: sample counter and ID and the cytometer's name; read back by BeginReadFCS.
class PersistEngine : public CTestAssayEngine
{
public:
    QString sectionText;
    // Results the hooks give instead of writing (0: write normally).
    int beginWriteResult = 0;
    bool throwInEndWrite = false;
    bool throwInBeginRead = false;
    int csvRows = 0;
    // The answer to the older builds' conversion question and the files it was asked about.
    int convertAnswer = 0;
    QStringList convertAsked;

    int BeginWriteFCS(CZarvoFCSFile* file) override;
    int EndWriteFCS(CZarvoFCSFile* file) override;
    int BeginReadFCS(CZarvoFCSFile* file) override;
    int GetAssaySpecificSectionText(QString& text) override;
    int WriteCSV(CZarvoCSVFile* file) override;
    int ConvertOldFCSFile(const QString& fileName) override
    {
        convertAsked << fileName;
        return convertAnswer;
    }
};

// The answers the host gives to file-write-error questions, in order (true: the first button), and the
// messages it was shown.
struct HostAnswers
{
    static std::deque<bool> answers;
    static QStringList messages;
    static std::function<void()> onQuestion;
    static bool Callback(const char* message, const char* first, const char* second);
    static void Reset();
};

struct PersistenceRig
{
    QTemporaryDir root;
    CTestInstrumentDriver driver;
    PersistEngine engine;
    CZarvoPersistenceEngine* persistence = nullptr;
    CZarvoEventRepository* repository = nullptr;
    CZarvoRegionGatingEngine* gating = nullptr;

    explicit PersistenceRig(int channels = 6);
    ~PersistenceRig();

    QString Path(const QString& name) const { return root.filePath(name); }
    QByteArray Utf8(const QString& name) const { return Path(name).toUtf8(); }
    // Clears the repository and fills it with sample n's events (deterministic values).
    void FillSample(int sample, int events);
    // A dot plot of FSC/SSC with a global rectangle "R<sample>", a gate over it and plot 1 gated by it.
    void LayoutForSample(int sample);
    float Value(int sample, int event, int parameter) const;
    CZarvoFCSSession* Open(const QString& name, ZarvoAccessMode mode);
    void EnableHostQuestions(bool on);
};

QByteArray ReadAll(const QString& path);
} // namespace persistence_test
