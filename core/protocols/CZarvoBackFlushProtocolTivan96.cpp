/*
 * Supplies two constant tables, one for positioning the tray and one for the backflush steps and
 * their messages, and hands both to the CZarvoTrayProtocol base, which does the work.
 */
#include "protocols/CZarvoBackFlushProtocolTivan96.h"

#include "engine/CZarvoAssayEngine.h"
#include "protocols/ZarvoBuiltInSteps.h"
#include "worklist/CZarvoWorklist.h"

namespace
{
// Filled by position, so the order must match the fields of Form. The well text takes a letter and
// a number: B and 3 give "B3".
const CZarvoTrayPositioning::Form kForm = {
    11,
    &CZarvoWorklist::GetBackflushWell,
    &CZarvoAssayEngine::CallBackFlushWellSelection,
    &CZarvoAssayEngine::CallStartBackflush,
    &CZarvoAssayEngine::CallBackflushComplete,
    "BackFlush protocol aborted",
    "*** STATUS: Perform backflush using well %c%d.",
    "*** STATUS: Perform backflush using tube T%d.",
    "Backflush Completed",
};
const CZarvoTrayProtocol<CZarvoBackFlushProtocol>::Steps kSteps = {
    &ZarvoBuiltInSteps::BackFlushTivan96,
    "AssayBackflush",
    "AssayBackflushComplete",
    "BackFlush protocol complete",
    true,
};
} // namespace

CZarvoBackFlushProtocolTivan96::CZarvoBackFlushProtocolTivan96() : CZarvoTrayProtocol(kForm, kSteps) {}

CZarvoBackFlushProtocolTivan96::~CZarvoBackFlushProtocolTivan96() = default;
