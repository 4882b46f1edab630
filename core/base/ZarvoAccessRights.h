// User roles (from the role marker files in "AccessRights") and per-role permission bits (machine-wide
// settings key "SOFTWARE\Zarvo\Fennoxar\AccessRights").
#pragma once

#include "platform/ZarvoExport.h"

extern "C"
{
// 3 administrator, 2 supervisor, 1 operator ("User"), 0 none.
ZARVO_EXPORT int GetAccessRights(void);
ZARVO_EXPORT bool GetUserAttributePermission(int role, unsigned mask);
ZARVO_EXPORT bool SetUserAttributePermission(int role, unsigned mask);
}
