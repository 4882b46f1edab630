// The classes of the two Zarvo25 builds: each build's factory source installs its form as the library
// loads; a test or tool that runs a form in process installs it itself.
#pragma once

#include "legacy/events/ZarvoLegacyForms.h"

namespace ZarvoLegacy
{
class CZarvoWorklistFile;
}

namespace ZarvoLegacy
{
class ZARVO_EXPORT CZarvoLegacy25Classes : public CZarvoLegacyClasses
{
public:
    explicit CZarvoLegacy25Classes(EZarvoLegacyForm form) : m_form(form) {}
    EZarvoLegacyForm Form() const override { return m_form; }
    ZarvoLegacyTraits Traits() const override;
    CZarvoEventDetection* CreateEventDetection() const override;
    CZarvoEventRepository* CreateEventRepository() const override;
    CZarvoProtocol* CreateSequencerProtocol() const override;
    // The worklist file layout of the form, made once.
    const CZarvoWorklistFile* WorklistFile() const;

private:
    EZarvoLegacyForm m_form;
};

// The classes of form (Zarvo25 or Zarvo25_2003), made once.
ZARVO_EXPORT const CZarvoLegacyClasses& Zarvo25Classes(EZarvoLegacyForm form);
// Makes form the library's: its classes installed, its name in the library context. Zarvo30 goes back.
ZARVO_EXPORT void InstallZarvoLegacyForm(EZarvoLegacyForm form);
} // namespace ZarvoLegacy
