// The quantitation build runs the older generation in its quantitation form: set when the library is
// loaded, before any of its classes is made.
#include "generations/older/ZarvoOlderForm.h"

namespace
{
const bool g_formSet = [] {
    SetZarvoOlderForm(EZarvoOlderForm::Quantitation);
    return true;
}();
} // namespace
