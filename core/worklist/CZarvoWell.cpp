#include "worklist/CZarvoWell.h"

CZarvoWell::~CZarvoWell() = default;

int CZarvoWell::SetPosition(int row, int column)
{
    m_nRow = row;
    m_nColumn = column;
    return 0;
}
