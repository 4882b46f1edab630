// A position of the tube rack: sample tubes 1 to 10, wash positions from 11.
#pragma once

#include "worklist/CZarvoSampleContainer.h"

class ZARVO_EXPORT CZarvoTube : public CZarvoSampleContainer
{
public:
    CZarvoTube() = default;
    ~CZarvoTube() override;
    CZarvoTube(const CZarvoTube&) = default;
    CZarvoTube& operator=(const CZarvoTube&) = default;

    int GetTubeNumber() const { return m_nTubeNumber; }
    int SetTubeNumber(int number);

private:
    int m_nTubeNumber = 0;
};
