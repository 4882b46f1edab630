// A well of a plate, addressed by its 1-based row and column.
#pragma once

#include "worklist/CZarvoSampleContainer.h"

class ZARVO_EXPORT CZarvoWell : public CZarvoSampleContainer
{
public:
    CZarvoWell() = default;
    ~CZarvoWell() override;
    CZarvoWell(const CZarvoWell&) = default;
    CZarvoWell& operator=(const CZarvoWell&) = default;

    int GetRow() const { return m_nRow; }
    int GetColumn() const { return m_nColumn; }
    int SetPosition(int row, int column);

private:
    int m_nRow = 0;
    int m_nColumn = 0;
};
