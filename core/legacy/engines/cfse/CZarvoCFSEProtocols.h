// The CFSE engines' step machines, single tube and plate: the adjustment on a control sample (prime,
// baseline, live adjustment, prime, second baseline) and the sampling run of one sample. The cytotoxicity
// and screening classes of one instrument run one table; they differ in their names and in the
// "Acquiring..." time of the sampling run (240,000 and 120,000 ms).
#pragma once

#include "legacy/protocols/CZarvoSolvaneProtocols.h"

namespace ZarvoLegacy
{
// Single tube: the prompt, the pump reset in the object's first run only, the live step held after an
// emptied syringe until the operator's next step. The run driver is the base's, so an abort stops the
// fluidics.
class ZARVO_EXPORT CZarvoCFSEVelloxAdjustSettingsProtocolTivan : public CZarvoSolvaneAdjustSettingsProtocol
{
protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
};

class ZARVO_EXPORT CZarvoCFSEScreenAdjustSettingsProtocolTivan : public CZarvoCFSEVelloxAdjustSettingsProtocolTivan
{
};

// Plate: the preparation brings the control well, then the termination count is switched off and
// "Adjust Settings..." runs until its time, the operator's next step or the end of the capillary run.
class ZARVO_EXPORT CZarvoCFSEVelloxAdjustSettingsProtocolTivan96 : public CZarvoSolvaneAdjustSettingsProtocolKemwa
{
protected:
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

class ZARVO_EXPORT CZarvoCFSEScreenAdjustSettingsProtocolTivan96 : public CZarvoCFSEVelloxAdjustSettingsProtocolTivan96
{
};

// Single tube: the pump reset on the first and every 20th run or a low syringe; a capillary run that stops
// during acquisition ends the run with 1.
class ZARVO_EXPORT CZarvoCFSEVelloxSamplingProtocol : public CZarvoSolvaneSamplingProtocol
{
public:
    static constexpr unsigned kAcquiringMs = 240000;
    int GetProtocolVersion(std::string& version) const override;

protected:
    virtual unsigned AcquiringMs() const { return kAcquiringMs; }
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

class ZARVO_EXPORT CZarvoCFSEScreenSamplingProtocol : public CZarvoCFSEVelloxSamplingProtocol
{
public:
    static constexpr unsigned kAcquiringMs = 120000;

protected:
    unsigned AcquiringMs() const override { return kAcquiringMs; }
};

// Plate: no pump reset; a capillary run that stops during acquisition is a WARNING that ends the
// acquisition.
class ZARVO_EXPORT CZarvoCFSEVelloxSamplingProtocolTivan96 : public CZarvoSolvaneSamplingProtocolKemwa
{
public:
    static constexpr unsigned kAcquiringMs = 240000;
    int GetProtocolVersion(std::string& version) const override;

protected:
    virtual unsigned AcquiringMs() const { return kAcquiringMs; }
    void BuildTable(std::vector<ZarvoStepRow>& rows) override;
    ZarvoStepTableTraits Traits() const override;
};

class ZARVO_EXPORT CZarvoCFSEScreenSamplingProtocolTivan96 : public CZarvoCFSEVelloxSamplingProtocolTivan96
{
public:
    static constexpr unsigned kAcquiringMs = 120000;

protected:
    unsigned AcquiringMs() const override { return kAcquiringMs; }
};
} // namespace ZarvoLegacy
