// The forms of the legacy library: Zarvo30, and the 2004 and 2003 builds of Zarvo25. A build names its
// form on loading (its factory source installs its classes); the classes the forms vary are made only
// through Current(), so shared code never names a form's class.
#pragma once

#include "platform/ZarvoExport.h"

namespace ZarvoLegacy
{
class CZarvoEventDetection;
class CZarvoEventRepository;
class CZarvoProtocol;

enum class EZarvoLegacyForm
{
    Zarvo30 = 0,
    Zarvo25 = 1,      // the 2004 build
    Zarvo25_2003 = 2, // the older 2003 build
};

// Which assay names a data set's "$TR" keyword gives which channel.
enum class EZarvoTriggerRule
{
    Release,  // "Ferrowin" FL2, the six-parameter and SolvanePlus tables by master channel, else FS
    List2004, // the 2.5 assays with forward-scatter trigger FS, the six-parameter table, else FL2
    List2003, // the shorter 2003 list FS, else FL2
};

// What a form keeps of the later features; Zarvo30's has them all.
struct ZarvoLegacyTraits
{
    // Automation mode: its "$CYT" text, the plate barcode keyword and the log forwarded to the host.
    bool automation = true;
    EZarvoTriggerRule trigger = EZarvoTriggerRule::Release;
    // The process-wide raw-data recorder and its switch.
    bool rawDataRecorder = true;
    // An empty result CSV file is kept on closing (the 2.5 builds remove it, but the instrument check's).
    bool keepsEmptyResultFiles = true;
    // Listeners hear the last event the termination count kept, not the one asked for.
    bool clipsUpdateRange = false;

    // The drivers. Photomultipliers 0 and 1 whatever the channel mask, kept in a data set at "$P4V" and
    // "$P7V" (the plate's supply one bit for both); settings of a data set inside the 2.5 instruments'
    // ranges (converter codes 0-1023, gains 1-8).
    bool twoPhotomultipliers = false;
    // The simulated run driver's Initialize stores 0.0995 as its flow constant (else it stays unset).
    bool simulatedFlowConstant = true;
    // "$P2G" of the simulated and plate settings.
    const char* secondGain = "0";
    // The simulated run driver keeps one gain whatever photodiode is asked; its instrument reads and writes
    // it as photodiode 1.
    bool simulatedGainIgnoresIndex = false;
    // The plate's firmware version from register 12; without it the query answers 1.
    bool plateFirmwareVersion = true;
    // The plate's backflush from a non-zero motor position clears that position (else only pulses the
    // counter reset of register 11).
    bool backFlushClearsPosition = true;
    // The early plate loader asks the tray board for its firmware when it has none, and counts its washes.
    bool trayFirmwareQuery = true;
    bool washCount = true;
    // The washes name the worklist's wash tube where it has one (else the wash of capillary and mixer is
    // "@$WM" alone and the capillary wash "@$WC" with its cycle count).
    bool washPositions = true;
    // The USB tray link's read answers the bytes received (else the length asked for).
    bool trayReadCountsReceived = true;
    // Run-driver operations a form may lack, which nothing of it then calls: the bits per sample, the
    // release's seven after the switch status (register 1 bit 5, the PM1 and PM3 compensation, the channel
    // mask), and the plate's register 6 bit 6.
    bool bitsPerSampleOperation = true;
    bool releaseRunDriverOperations = true;
    bool plateLine6Operation = true;
};

class ZARVO_EXPORT CZarvoLegacyClasses
{
public:
    virtual ~CZarvoLegacyClasses() = default;
    virtual EZarvoLegacyForm Form() const { return EZarvoLegacyForm::Zarvo30; }
    virtual ZarvoLegacyTraits Traits() const { return {}; }
    virtual CZarvoEventDetection* CreateEventDetection() const;
    virtual CZarvoEventRepository* CreateEventRepository() const;
    // The plate engines' worklist sequencer (defined with Zarvo30's in protocols/); null when out of memory.
    virtual CZarvoProtocol* CreateSequencerProtocol() const;

    // The classes a build installed, else Zarvo30's.
    static const CZarvoLegacyClasses& Current();
    // Names classes->Form() in the library context too. The object must outlive every use (a build's is
    // static); null goes back to Zarvo30's.
    static void Install(const CZarvoLegacyClasses* classes);
};

// The form named in the library context.
ZARVO_EXPORT EZarvoLegacyForm ZarvoLegacyForm();
} // namespace ZarvoLegacy
