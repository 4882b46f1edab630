/*
 * A small assay engine that fills in the hooks of the engine base: names, event parameters,
 * regions and protocols. PrepareEventDetection reads the channel names of the instrument type and
 * lays out the parameters; SetEventParameters later writes its values by that same layout, so the
 * two must change together. The early and blue build switches add regions and a protocol, or
 * rename the peaks.
 */
#include "CZarvoTestBuildEngine.h"

#include "CZarvoTestBuildSamplingProtocol.h"
#ifdef ZARVO_TEST_BUILD_EARLY
#include "CZarvoTestEarlyBaselineProtocol.h"
#include "ZarvoTestEarlyRegions.h"
#endif

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventRepository.h"
#include "files/ZarvoRawFormat.h"

#include <algorithm>

int CZarvoTestBuildEngine::GetName(QString& name)
{
    name = QStringLiteral("TestBuild");
    return 0;
}

int CZarvoTestBuildEngine::GetExtName(QString& name)
{
    name = QStringLiteral("TST");
    return 0;
}

void CZarvoTestBuildEngine::GetNumErrorWarnings(bool& hasErrors, long& count)
{
    hasErrors = false;
    count = 0;
}

#ifdef ZARVO_TEST_BUILD_BLUE
namespace
{
// The blue-laser builds' names of the detectors' peaks: photomultipliers 3, 2, 1 in frame order, then side
// and forward scatter.
void BlueName(const QString& channel, QString& name, QString& shortName)
{
    // A channel that is not in the table leaves both names as the caller set them.
    static const struct
    {
        const char* channel;
        const char* name;
        const char* shortName;
    } names[] = {{"GRN", "PM3Max", "FL3-P"}, {"RED", "PM2Max", "FL2-P"}, {"YEL", "PM1Max", "FL1-P"},
                 {"SSC", "SSCMax", "SS-P"},  {"FSC", "FSCMax", "FS-P"}};
    for (const auto& n : names)
        if (channel == QLatin1String(n.channel))
        {
            name = QLatin1String(n.name);
            shortName = QLatin1String(n.shortName);
        }
}
} // namespace
#endif

// One height per channel of the instrument type Initialize derived, then time, width and area.
int CZarvoTestBuildEngine::PrepareEventDetection()
{
    m_names = ZarvoRawFormat::ChannelNames(GetInstrumentType());
    CZarvoEventRepository* repository = GetActiveEventRepository();
    const int channels = static_cast<int>(m_names.size());
    // Three parameters follow the heights. With five channels the heights are 0 to 4, time 5,
    // width 6 and area 7.
    if (!repository || repository->Create(channels + 3, false) != 0)
        return 1;
    for (int c = 0; c < channels; ++c)
    {
        QString name = m_names[c] + QStringLiteral(" Height");
        QString shortName = m_names[c] + QStringLiteral("-H");
#ifdef ZARVO_TEST_BUILD_BLUE
        // Runs after the general names are set, so these remain for channels the blue table does
        // not know.
        BlueName(m_names[c], name, shortName);
#endif
        repository->SetParameterName(c, name, shortName, false, false);
        repository->MapChannelToParam(c, c);
    }
    repository->SetParameterName(channels, QStringLiteral("Time"), QStringLiteral("TIME"), false, false);
    repository->SetParameterName(channels + 1, QStringLiteral("Width"), QStringLiteral("WIDTH"), false, true);
    repository->SetParameterName(channels + 2, QStringLiteral("Area"), QStringLiteral("AREA"), true, false);
    return 0;
}

void CZarvoTestBuildEngine::SetEventParameters(float* peaks, float*, int count, float width, float area,
                                               float time, float* values)
{
    // Without a driver or run driver the peaks go through unscaled. With 16-bit samples a peak of
    // 8000 becomes 1000.
    CZarvoRunDriver* run = GetInstrumentDriver() ? GetInstrumentDriver()->GetRunDriver() : nullptr;
    // 16-bit streams carry eight counts per unit of the 13-bit scale the plots use.
    const float factor = run && run->GetNumBitsPerSample() == 16 ? 0.125f : 1.0f;
    const int channels = static_cast<int>(m_names.size());
    // Bounded by both counts, so neither the peaks nor the height slots are overrun. Time, width
    // and area keep their places even when fewer peaks arrive.
    for (int c = 0; c < std::min(count, channels); ++c)
        values[c] = peaks[c] * factor;
    values[channels] = time;
    values[channels + 1] = width;
    values[channels + 2] = area;
}

int CZarvoTestBuildEngine::PrepareRegions()
{
#ifdef ZARVO_TEST_BUILD_EARLY
    // One region of each early kind, for the early data sets' region keywords.
    return ZarvoTestEarlyRegions::Add(*this);
#else
    return 0;
#endif
}

int CZarvoTestBuildEngine::PrepareProtocols()
{
    auto* sampling = new CZarvoTestBuildSamplingProtocol();
    // Until it is in the protocol list the object belongs to this method, so a failed Create has
    // to delete it here.
    if (sampling->Create(this) != 0)
    {
        delete sampling;
        return 1;
    }
    m_vecProtocols.push_back(sampling);
#ifdef ZARVO_TEST_BUILD_EARLY
    // The early build's own protocol on its step service.
    auto* baseline = new CZarvoTestEarlyBaselineProtocol();
    // If this one fails, the sampling protocol is already in the list and stays there; only the
    // new object is deleted.
    if (baseline->Create(this) != 0)
    {
        delete baseline;
        return 1;
    }
    m_vecProtocols.push_back(baseline);
#endif
    return 0;
}
