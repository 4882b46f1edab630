// Single-stained compensation controls with a known spill-over, for the compensation panel's tests and
// screens: runs of scatter and five channels over three lasers, linear in the file (their logarithmic
// partners derived), sharing one session compensation.
#pragma once

#include "model/CZarvoEventTransform2.h"
#include "model/TRunItem.h"

#include <QObject>
#include <QStringList>
#include <QUuid>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace TCompControls
{
// In channel-number order, the order of the transform's lists.
inline const char* const kChannels[] = {"BLU-V", "GRN-B", "YEL-B", "RED-B", "RED-R"};
constexpr int kDyes = 5;

// Row i: the light of dye i seen by each detector, relative to its own detector.
inline const double kSpill[kDyes][kDyes] = {{1.0, 0.08, 0.02, 0.01, 0.0},
                                            {0.03, 1.0, 0.22, 0.05, 0.01},
                                            {0.0, 0.06, 1.0, 0.31, 0.04},
                                            {0.0, 0.01, 0.09, 1.0, 0.18},
                                            {0.0, 0.0, 0.01, 0.12, 1.0}};

// Dye `stained` (-1: none) lights its own channel about 10^3.1 bright and spills by kSpill into the
// others, over a dim background; cells sit where the automatic-compensation method's R1 expects them for
// the range (10000: four decades, 100000: five).
class TControlRun : public TRunItem
{
public:
    TControlRun(int stained, unsigned seed, bool shortNames = true, double range = 10000.0, int events = 3000)
    {
        QStringList names{QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin")};
        for (const char* channel : kChannels)
            names.append(QLatin1String(channel) + QLatin1String("-HLin"));
        for (const QString& name : names)
        {
            TParamInfo info;
            info.name = name;
            if (shortNames)
                info.shortName = name.left(name.size() - 5);
            info.range = range;
            info.bits = 32;
            info.bytes = 4;
            info.byteOffset = int16_t(mRawEventSize);
            mRawEventSize += 4;
            mRawParameters.append(info);
        }
        buildParameterNames();

        const double scatter = range / 10000.0;
        std::mt19937 random(seed);
        std::normal_distribution<double> spread(0.0, 1.0);
        const int n = int(names.size());
        std::vector<float> raw(size_t(events) * size_t(n));
        for (int e = 0; e < events; ++e)
        {
            float* event = &raw[size_t(e) * size_t(n)];
            event[0] = float(scatter * (4400.0 + 420.0 * spread(random)));
            event[1] = float(scatter * (2800.0 + 330.0 * spread(random)));
            const double amount = stained < 0 ? 0.0 : std::pow(10.0, 3.1 + 0.17 * spread(random));
            for (int c = 0; c < kDyes; ++c)
            {
                const double background = 8.0 + 1.5 * spread(random);
                const double light = stained < 0 ? 0.0 : kSpill[stained][c] * amount;
                event[2 + c] = float(std::max(1.0, background + light));
            }
        }
        mRawEvents = QByteArray(reinterpret_cast<const char*>(raw.data()), qsizetype(raw.size() * 4));
        mEvents = mRawEvents;
        mEventCount = events;
        setSampleId(stained < 0 ? QStringLiteral("Isotype") : QString::fromLatin1(kChannels[stained]));
        setWellId(QStringLiteral("A%1").arg(stained + 2));
    }
};

// The session's one compensation, shared by every run given to it.
class TSessionTransforms
{
public:
    void apply(TRunItem& run)
    {
        run.applyCompensationFromKeywords(
            [this](const QString& uuid) -> CZarvoEventTransform2* {
                for (CZarvoEventTransform2* t : mTransforms)
                {
                    if (t->uuid() == QUuid::fromString(uuid))
                        return t;
                }
                return nullptr;
            },
            [this](const QString& name, const QString& uuid) {
                mTransforms.append(new CZarvoEventTransform2(&mOwner, name, uuid));
                return mTransforms.last();
            },
            mSessionUuid);
    }

private:
    QObject mOwner;
    QString mSessionUuid = QUuid::createUuid().toString();
    QVector<CZarvoEventTransform2*> mTransforms;
};
} // namespace TCompControls
