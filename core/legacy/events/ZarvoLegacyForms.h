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

class ZARVO_EXPORT CZarvoLegacyClasses
{
public:
    virtual ~CZarvoLegacyClasses() = default;
    virtual EZarvoLegacyForm Form() const { return EZarvoLegacyForm::Zarvo30; }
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
