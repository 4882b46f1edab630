// A program the structure test must refuse (see CMakeLists.txt).
#ifdef ZARVO_BAD_CALLS_CORE
#include "Quorla.h"
#endif

#include <cstdint>

int main()
{
#ifdef ZARVO_BAD_CALLS_CORE
    uint16_t parts[4] = {};
    GetZarvoDLLVersion(&parts[0], &parts[1], &parts[2], &parts[3]);
    return parts[0] == 0;
#else
    return 0;
#endif
}
