// The compliance suite's fixture: the backend of the test's parameter started on a recording, and the
// demo engine on its instrument.
#pragma once

#include "ComplianceBackend.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

class CZarvoDemoAssay;
class CZarvoRunDriver;

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

struct ZarvoComplianceBackend
{
    const char* name;
    std::unique_ptr<IComplianceBackend> (*make)();
};

inline void PrintTo(const ZarvoComplianceBackend& backend, std::ostream* out)
{
    *out << backend.name;
}

// Simulated playback, the simulated plate instrument over USB, the simulated single-tube card.
std::vector<ZarvoComplianceBackend> ComplianceBackends();
std::string BackendName(const ::testing::TestParamInfo<ZarvoComplianceBackend>& info);

class ComplianceTest : public ::testing::TestWithParam<ZarvoComplianceBackend>
{
public:
    // Cells in every recording, and how many of them a recording second holds: fewer than the simulators'
    // own generators make, so that a backend playing those instead of the recording is found out.
    static constexpr int kRecordingPulses = 2000;
    static constexpr double kRecordingEventRate = 250.0;

protected:
    void SetUp() override;
    void TearDown() override;

    // Connects and initialises the instrument through its driver.
    void ConnectInstrument();
    // The demo engine on the instrument, detecting on forward scatter; acquireMs per sample.
    void StartEngine(long acquireMs = 1000);

    CZarvoRunDriver& Run();
    // Forward scatter's channel: the last the engine measures.
    int ForwardScatter() const;
    // Runs the engine's protocol of that name to its end; true when the instrument acquired on the way.
    bool RunProtocol(const QString& name);

    QTemporaryDir root;
    std::unique_ptr<IComplianceBackend> backend;
    ZarvoComplianceTraits traits;
    std::unique_ptr<CZarvoDemoAssay> assay;
};
