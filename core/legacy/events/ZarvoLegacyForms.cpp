/*
 * Selects the classes of the active form: Install stores a class table and puts its form number in
 * the library context, Current answers that table or a Zarvo30 default, and ZarvoLegacyForm reads
 * the number back.
 */
#include "legacy/events/ZarvoLegacyForms.h"

#include "base/ZarvoLibrary.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"

#include <atomic>

namespace ZarvoLegacy
{
namespace
{
std::atomic<const CZarvoLegacyClasses*> g_installed{nullptr};
} // namespace

CZarvoEventDetection* CZarvoLegacyClasses::CreateEventDetection() const
{
    return new CZarvoEventDetection;
}

CZarvoEventRepository* CZarvoLegacyClasses::CreateEventRepository() const
{
    return new CZarvoEventRepository;
}

const CZarvoLegacyClasses& CZarvoLegacyClasses::Current()
{
    static const CZarvoLegacyClasses zarvo30;
    // Loaded once, so the test and the dereference use the same pointer even if Install runs in
    // between.
    const CZarvoLegacyClasses* installed = g_installed.load();
    return installed ? *installed : zarvo30;
}

void CZarvoLegacyClasses::Install(const CZarvoLegacyClasses* classes)
{
    g_installed.store(classes);
    CZarvoLibraryContext::Instance().SetGenerationForm(
        static_cast<int>(classes ? classes->Form() : EZarvoLegacyForm::Zarvo30));
}

EZarvoLegacyForm ZarvoLegacyForm()
{
    switch (CZarvoLibraryContext::Instance().GetGenerationForm())
    {
    case static_cast<int>(EZarvoLegacyForm::Zarvo25):
        return EZarvoLegacyForm::Zarvo25;
    case static_cast<int>(EZarvoLegacyForm::Zarvo25_2003):
        return EZarvoLegacyForm::Zarvo25_2003;
    // Any number not listed above counts as Zarvo30.
    default:
        return EZarvoLegacyForm::Zarvo30;
    }
}
} // namespace ZarvoLegacy
