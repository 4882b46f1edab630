/*
 * Supplies the early builds' wording and keyword list for the data files an engine writes.
 * EditWrittenKeywords builds a new list from the pairs it is given and from the engine's live
 * settings, using Trigger for the master channel, and then replaces the caller's list with it.
 */
#include "generations/early/CZarvoEngineFormEarly.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventDetection.h"
#include "files/CZarvoFile.h"
#include "files/ZarvoFcsFormat.h"
#include "platform/ZarvoClock.h"

#include <array>

QString CZarvoEngineFormEarly::SessionOpenedLine(int mode, bool fresh) const
{
    // A fresh file is reported as created whatever the mode; the mode matters only for an existing
    // one.
    if (fresh)
        return QStringLiteral("Data File Created: %1");
    return mode == ZarvoAppend ? QStringLiteral("Data File Appended: %1") : QStringLiteral("Data File Opened: %1");
}

// Each row is indexed by master channel, and an engine name other than the two tested uses the
// plate row. There, master 3 with threshold 50 gives "FS,50", while master 4 gives an empty
// string.
QString CZarvoEngineFormEarly::Trigger(const QString& engineName, int master, long threshold)
{
    static const std::array<const char*, 6> tivan = {"FL5", "FL4", "FL3", "FL2", "FL1", "FS"};
    static const std::array<const char*, 5> wild = {"FL3", "FL2", "FL1", "SS", "FS"};
    static const std::array<const char*, 4> plate = {"FL3", "FL2", "FL1", "FS"};
    const char* name = nullptr;
    if (engineName == QLatin1String("6-Parameter Tivan-96"))
        name = master >= 0 && master < int(tivan.size()) ? tivan[size_t(master)] : nullptr;
    else if (engineName == QLatin1String("SolvaneWildSSC"))
        name = master >= 0 && master < int(wild.size()) ? wild[size_t(master)] : nullptr;
    else
        name = master >= 0 && master < int(plate.size()) ? plate[size_t(master)] : nullptr;
    return name ? QStringLiteral("%1,%2").arg(QLatin1String(name)).arg(threshold) : QString();
}

void CZarvoEngineFormEarly::EditWrittenKeywords(CZarvoAssayEngine& engine, KeywordPairs& pairs) const
{
    const auto value = [&pairs](const char* key, QString& out)
    {
        // The first match wins if a keyword occurs twice.
        for (const auto& [keyword, text] : pairs)
            if (keyword == QLatin1String(key))
            {
                out = text;
                return true;
            }
        return false;
    };
    KeywordPairs early;
    // The base's pairs the early builds write too, in their order; an absent one stays absent.
    const auto keep = [&](const char* key)
    {
        QString text;
        if (value(key, text))
            early.emplace_back(QLatin1String(key), text);
    };
    keep("ZRV$DILUTIONFACTOR");
    keep("ZRV$ORIGINALVOLUME");
    keep("ZRV$TOTALNUMREADINGS");
    keep("ZRV$PUMPSAMPLESPEED");
    keep("ZRV$FLOWRATECAL");

    QString version;
    engine.GetVersion(version);
    // The cut comes after joining, so a long version loses its end and the product text stays
    // whole.
    early.emplace_back(QStringLiteral("$CYT"), ((engine.GetAutomationMode() ? QStringLiteral("ZarvoLink Automation Server ")
                                                                             : QStringLiteral("Zarvo Tivan(tm), Fennoxar ")) +
                                                version)
                                                   .left(255));
    CZarvoEventDetection* detection = engine.GetEventDetectionEngine();
    QString name;
    engine.GetName(name);
    // Without a detection engine the master is -1, so the keyword is still written, with an empty
    // value.
    early.emplace_back(QStringLiteral("$TR"), Trigger(name, detection ? detection->GetMasterChannel() : -1,
                                                      detection ? detection->GetMasterThreshold() : 0));
    keep("ZRV$SAMPLEID");
    keep("$SMNO");
    keep("ZRV$TERMINATIONCOUNT");
    keep("ZRV$ACCESSRIGHTS");
    // The date and time of writing, each with its trailing blank.
    const qint64 now = ZarvoClock::WallSeconds();
    early.emplace_back(QStringLiteral("ZRV$ANALYSISDATE"), ZarvoFcsFormat::DateText(now).toUpper() + QLatin1Char(' '));
    early.emplace_back(QStringLiteral("ZRV$ANALYSISTIME"), ZarvoFcsFormat::TimeText(now) + QLatin1Char(' '));
    keep("ZRV$USERNAME");
    keep("ZRV$FULLUSERNAME");
    keep("ZRV$WORKLIST");
    keep("ZRV$PLATEBARCODE");
    keep("ZRV$INSTRUMENTTYPE");
    // No detection engine means no gain keywords; otherwise channels are numbered from 0.
    const int channels = detection ? detection->GetNumChannels() : 0;
    for (int channel = 0; channel < channels; ++channel)
        early.emplace_back(QStringLiteral("ZRV$Channel%1FineGain").arg(channel),
                           QString::number(detection->GetSoftwareFineGain(channel)));
    // Must come last, because keep still reads from the caller's pairs. Whatever was not copied is
    // dropped here, and the order of the calls above is the order of the keywords.
    pairs = std::move(early);
}
