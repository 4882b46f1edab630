// The event repository of the 2011 builds: each parameter is linear or logarithmic and may be a width or
// an area, each detector channel owns a linear and a logarithmic parameter, and the data-set keywords
// record both ("ZRV$CHAN%dTOPARAM" as "%d,%d", "$P%dE" of logarithmic parameters by the linear scale).
#pragma once

#include "events/CZarvoEventRepository.h"

#include <map>
#include <utility>
#include <vector>

class ZARVO_EXPORT CZarvoEventRepository2011 : public CZarvoEventRepository
{
    Q_OBJECT

public:
    // Kinds of GetParamType: a height, the time, a width, an area.
    enum Kind
    {
        kHeight = 0,
        kTime = 1,
        kWidth = 2,
        kArea = 3,
    };

    using CZarvoEventRepository::CZarvoEventRepository;

    // The 2011 form of a repository; null for one of another generation.
    static CZarvoEventRepository2011* Of(CZarvoEventRepository* repository);

    using CZarvoEventRepository::GetParamType;
    using CZarvoEventRepository::SetParameterName;
    // 1 for an empty name, 3 for a number not below the parameter count. A number beyond the named ones
    // names the next entry: parameters are named in number order.
    int SetParameterName(int number, const QString& longName, const QString& shortName, bool linear, bool width,
                         bool area);
    // linear 1 or 0 and the kind; 3 for a parameter without entry.
    int GetParamType(int number, int& linear, int& kind) const;
    int MapChannelToParam(int channel, int linear, int logarithmic);
    int GetParamsForChannel(int channel, int& linear, int& logarithmic) const;
    int GetChannelForParam(int number, int& channel) const;
    int GetCorrespondingLinParam(int number) const;
    int GetCorrespondingLogParam(int number) const;
    const std::map<int, std::pair<int, int>>& ChannelPairs() const { return m_channels; }

    // Events whose width the detection clipped since detection restarted.
    int GetClippedWidthCount() const { return m_nClippedWidths; }
    void CountClippedWidth() { ++m_nClippedWidths; }
    void ResetClippedWidthCount() { m_nClippedWidths = 0; }

protected:
    QByteArray AmplificationValue(int index) const override;
    QByteArray ChannelMapValue(int channel, int parameter) const override;
    void ApplyChannelMap(const std::map<int, QByteArray>& values) override;
    // Read back: logarithmic when "$P%dE" gives decades, width or area as the type keyword says.
    void ApplyParameterForm(int index, const QByteArray* amplification) override;
    void ParameterTableCleared() override;

private:
    struct Entry
    {
        // False for a parameter a data set left unnamed.
        bool described = true;
        bool linear = true;
        bool width = false;
        bool area = false;
    };
    // The same kind and the wanted scale, the first in number order other than number; -1 when none.
    int OtherOfKind(int number, bool linear) const;

    std::vector<Entry> m_entries;
    std::map<int, std::pair<int, int>> m_channels;
    int m_nClippedWidths = 0;
};
