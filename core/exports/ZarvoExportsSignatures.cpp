// The exported functions defined in other folders, declared here together with the generated header:
// a signature that drifted from the table is a conflicting declaration and stops the build.
#include "ZarvoCoreExports.h"

#include "base/ZarvoAccessRights.h"
#include "base/ZarvoLibrary.h"
#include "protocols/ZarvoWorklistLog.h"
