#include "worklist/CZarvoTube.h"

CZarvoTube::~CZarvoTube() = default;

int CZarvoTube::SetTubeNumber(int number)
{
    m_nTubeNumber = number;
    return 0;
}
