// Runs and regions built in memory for the analysed-group tests: a run whose parameters, events and
// settings are set directly, and a rectangle region in data units.
#pragma once

#include "model/TEventListIterator.h"
#include "model/TRunItem.h"
#include "regions/TRegion.h"
#include "regions/TSubRegion.h"

#include <QStringList>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

// Parameters named in order, 4-byte floats each; a name ending "Log" is logarithmic (4 decades) and
// shares its source with the linear parameter of the same detector.
class TTestRun : public TRunItem
{
public:
    explicit TTestRun(const QStringList& names = {"FSC-HLin", "GRN-B-HLin", "GRN-B-HLog", "Time"})
    {
        for (int i = 0; i < names.size(); ++i)
        {
            TParamInfo info;
            info.name = names[i];
            info.bits = 32;
            info.bytes = 4;
            info.range = 1024.0;
            info.byteOffset = int16_t(4 * i);
            const bool log = names[i].endsWith(QLatin1String("Log"));
            info.decades = log ? 4.0 : 0.0;
            const QString linear = log ? names[i].left(names[i].size() - 3) + QLatin1String("Lin") : names[i];
            info.sourceIndex = int16_t(names.indexOf(linear) >= 0 ? names.indexOf(linear) : i);
            mParameters.append(info);
        }
        mEventSize = int32_t(4 * names.size());
        // The file's parameters are the same records, so the run can also be written.
        mRawParameters = mParameters;
        mRawEventSize = mEventSize;
    }

    // Event e's value of parameter p is value(e, p).
    void fill(int events, const std::function<float(int, int)>& value)
    {
        const int n = int(mParameters.size());
        std::vector<float> data(size_t(events) * size_t(n));
        for (int e = 0; e < events; ++e)
            for (int p = 0; p < n; ++p)
                data[size_t(e) * n + p] = value(e, p);
        mEvents = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size() * 4));
        mRawEvents = mEvents;
        mEventCount = events;
    }
    void setValues(int parameter, const std::vector<float>& values)
    {
        const int n = int(mParameters.size());
        if (int(values.size()) != mEventCount)
            fill(int(values.size()), [](int, int) { return 0.0f; });
        float* data = reinterpret_cast<float*>(mEvents.data());
        for (size_t e = 0; e < values.size(); ++e)
            data[e * n + parameter] = values[e];
        mRawEvents = mEvents;
    }
    void setVolume(double volume) { mAcquiredVolume = volume; }
    void setKeyword(const QString& name, const QString& value) { mKeywords.insert(name, value); }
    void dropParameters() { mParameters.clear(); }
    void setWell(const QString& well) { mWellId = well; }
    void setCytometer(const QString& text) { mCytometer = text; }
    void setAcquisitionDate(const QString& text) { mAcquisitionDate = text; }
    int parameterIndex(const QString& name) const override
    {
        if (throwOnLookup)
            throw std::runtime_error("lookup");
        return TRunItem::parameterIndex(name);
    }
    bool throwOnLookup = false;
};

// Inside when x0 <= x < x1 and y0 <= y < y1 in data units.
class TTestRectRegion : public TRegion
{
public:
    TTestRectRegion(const QString& xParameter, const QString& yParameter, double x0, double x1, double y0, double y1)
        : x0(x0), x1(x1), y0(y0), y1(y1)
    {
        setParameters(xParameter, yParameter);
    }
    int regionKind() const override { return 2; }
    TSubRegion* createSubRegion() const override;
    double x0, x1, y0, y1;
};

class TTestRectSubRegion : public TSubRegion
{
public:
    explicit TTestRectSubRegion(const TTestRectRegion* region)
        : TSubRegion(region)
    {
        mContains = &inside;
    }
    bool prepare(const TEventListIterator& it) override { return findParameters(it); }
    TSubRegion* clone() const override { return new TTestRectSubRegion(*this); }

private:
    static bool inside(const TEventListIterator& it, const TSubRegion& subRegion, quint32)
    {
        const auto* r = static_cast<const TTestRectRegion*>(subRegion.region());
        float x, y;
        std::memcpy(&x, it.data + subRegion.xOffset, 4);
        std::memcpy(&y, it.data + subRegion.yOffset, 4);
        return x >= r->x0 && x < r->x1 && y >= r->y0 && y < r->y1;
    }
};

inline TSubRegion* TTestRectRegion::createSubRegion() const
{
    return new TTestRectSubRegion(this);
}
