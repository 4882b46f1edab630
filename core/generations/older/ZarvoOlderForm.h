// The two forms of the older generation: the quantitation build's and the five-parameter build's. Each
// build sets its form in the library context on loading; the generation's classes read it when made.
#pragma once

#include "base/ZarvoLibrary.h"

enum class EZarvoOlderForm
{
    Quantitation = 0,
    FiveParameter = 1,
};

inline EZarvoOlderForm ZarvoOlderForm()
{
    return CZarvoLibraryContext::Instance().GetGenerationForm() == static_cast<int>(EZarvoOlderForm::FiveParameter)
               ? EZarvoOlderForm::FiveParameter
               : EZarvoOlderForm::Quantitation;
}

inline void SetZarvoOlderForm(EZarvoOlderForm form)
{
    CZarvoLibraryContext::Instance().SetGenerationForm(static_cast<int>(form));
}
