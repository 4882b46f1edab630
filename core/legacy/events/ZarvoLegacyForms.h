// The forms of the legacy library: Zarvo30, and the 2004 and 2003 builds of Zarvo25. A build names its
// form on loading (its factory source installs its classes); the classes the forms vary are made only
// through Current(), so shared code never names a form's class.
#pragma once

#include "platform/ZarvoExport.h"

namespace ZarvoLegacy
{
class CZarvoEventDetection;
class CZarvoEventRepository;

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
};

class ZARVO_EXPORT CZarvoLegacyClasses
{
public:
    virtual ~CZarvoLegacyClasses() = default;
    virtual EZarvoLegacyForm Form() const { return EZarvoLegacyForm::Zarvo30; }
    virtual ZarvoLegacyTraits Traits() const { return {}; }
    virtual CZarvoEventDetection* CreateEventDetection() const;
    virtual CZarvoEventRepository* CreateEventRepository() const;

    // The classes a build installed, else Zarvo30's.
    static const CZarvoLegacyClasses& Current();
    // Names classes->Form() in the library context too. The object must outlive every use (a build's is
    // static); null goes back to Zarvo30's.
    static void Install(const CZarvoLegacyClasses* classes);
};

// The form named in the library context.
ZARVO_EXPORT EZarvoLegacyForm ZarvoLegacyForm();
} // namespace ZarvoLegacy
