/*
 * Narrows the inherited parameter-names dialog to the parameters the engine reports for the
 * instrument's detector channels. All rows are filled and hidden first, then shown again channel
 * by channel.
 */
#include "older/TOlderParamNamesDlg.h"

#include "app/TZarvoCore.h"

#include <QLabel>
#include <QLineEdit>

#include <dlfcn.h>

// Looked up at run time among the loaded libraries; when none exports the name the pointer is null
// and FormShow leaves the rows hidden.
TOlderParamNamesDlg::GetParamsForChannelFn TOlderParamNamesDlg::GetParamsForChannel =
    reinterpret_cast<TOlderParamNamesDlg::GetParamsForChannelFn>(dlsym(RTLD_DEFAULT, "ZarvoAssayEngine_GetParamsForChannel"));

std::pair<int, int> TOlderParamNamesDlg::ChannelRange(int instrumentType)
{
    if (instrumentType == 1)
        return {1, 3};
    if (instrumentType == 2 || instrumentType == 3)
        return {0, 3};
    return {0, 4};
}

void TOlderParamNamesDlg::FormShow()
{
    // The names of every parameter first, then only the rows of the channels' parameters are shown.
    TAParamNamesDlg::FormShow();
    for (int i = 0; i < RowCount; ++i)
    {
        LbParamNo[size_t(i)]->hide();
        LbShortName[size_t(i)]->hide();
        txtLongName[size_t(i)]->hide();
    }
    const TZarvoCore::Functions& core = TZarvoCore::Instance().Table();
    if (mEngine == 0 || !GetParamsForChannel || !core.ZarvoAssayEngine_GetInstrumentType)
        return;
    const auto [first, last] = ChannelRange(core.ZarvoAssayEngine_GetInstrumentType(mEngine));
    for (int channel = first; channel <= last; ++channel)
    {
        // Starting at -1 lets a parameter the engine doesn't fill in fail the range check below.
        int32_t p1 = -1, p2 = -1;
        if (GetParamsForChannel(mEngine, channel, &p1, &p2) != 0)
            continue;
        for (int32_t p : {p1, p2})
            if (p >= 0 && p < kRows)
            {
                LbParamNo[size_t(p)]->show();
                LbShortName[size_t(p)]->show();
                txtLongName[size_t(p)]->show();
            }
    }
    // Filling the rows must not count as an edit by the user.
    Changed = false;
}
