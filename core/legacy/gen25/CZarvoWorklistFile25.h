// The binary worklist file as the Zarvo25 builds read it: fewer assays, the version-3 and version-5
// extensions, and a shorter 2003 file that ends after the tubes.
#pragma once

#include "legacy/events/ZarvoLegacyForms.h"
#include "legacy/worklist/CZarvoWorklistFile.h"

#include <string>

namespace ZarvoLegacy
{
class CZarvoWorklistFile25 : public CZarvoWorklistFile
{
public:
    explicit CZarvoWorklistFile25(EZarvoLegacyForm form) : m_form(form) {}
    bool Read(CZarvoBinaryReader& in, CZarvoWorklist& worklist) const override;
    int WellName(const std::string& name, int& row, int& column) const override;

private:
    EZarvoLegacyForm m_form;
};
} // namespace ZarvoLegacy
