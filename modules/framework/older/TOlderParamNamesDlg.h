// The parameter-names dialog of the older framework build: one row per parameter of the instrument's
// detector channels only (three, four or five channels by instrument type).
#pragma once

#include "dialogs/TAParamNamesDlg.h"

class TOlderParamNamesDlg : public TAParamNamesDlg
{
    Q_OBJECT
public:
    using TAParamNamesDlg::TAParamNamesDlg;
    // The two parameters of a channel; non-zero when the engine has none for it.
    using GetParamsForChannelFn = int32_t (*)(ZarvoHandle engine, int32_t channel, int32_t* first, int32_t* second);
    static GetParamsForChannelFn GetParamsForChannel;

    static constexpr int kRows = 11;
    // The first and last detector channel shown by instrument type: 1 -> 1..3, 2 or 3 -> 0..3, else 0..4.
    static std::pair<int, int> ChannelRange(int instrumentType);

    void FormShow() override;
};
