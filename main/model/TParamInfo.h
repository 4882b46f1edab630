// The description of one parameter of a run, as read from its $Pn keywords and as shown to the user.
#pragma once

#include <QString>

#include <cstdint>

class TParamInfo
{
public:
    TParamInfo() = default;
    TParamInfo(const TParamInfo&) = default;
    TParamInfo& operator=(const TParamInfo&) = default;
    virtual ~TParamInfo();

    // Returned wherever an index or name does not exist.
    static TParamInfo& nullParameter();

    int16_t bits = 0;
    int16_t bytes = 0;
    int16_t byteOffset = 0;
    double range = 0.0;
    uint16_t voltage = 0;
    double gain = 0.0;
    double logOffset = 0.0;
    double decades = 0.0;
    QString name;
    QString channelName;
    QString shortName;
    int16_t detectorChannel = -1;
    int32_t tag = 0;
    const char* data = nullptr;
    int16_t sourceIndex = -1;

    bool isLogarithmic() const { return decades > 0.1; }
};
