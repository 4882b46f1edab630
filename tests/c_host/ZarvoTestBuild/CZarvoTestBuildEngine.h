// The engine of the test library build: channel heights of the connected instrument as parameters, one
// sampling protocol, no gates of its own; regions only in the early build.
#pragma once

#include "engine/CZarvoAssayEngine.h"

#include <QStringList>

class CZarvoTestBuildEngine : public CZarvoAssayEngine
{
public:
    int GetName(QString& name) override;
    int GetExtName(QString& name) override;
    int PrepareRegions() override;
    int PrepareGates() override { return 0; }
    int PrepareProtocols() override;
    int PrepareEventDetection() override;
    void GetNumErrorWarnings(bool& hasErrors, long& count) override;
    void SetEventParameters(float* peaks, float* peakLevels, int count, float width, float area, float time,
                            float* values) override;

private:
    QStringList m_names;
};
