#include "model/TParamInfo.h"

TParamInfo::~TParamInfo() = default;

// Its texts are set by every run constructor, so that they follow the current translation.
TParamInfo& TParamInfo::nullParameter()
{
    static TParamInfo info;
    return info;
}
