// The names the engine, the sequencers and the host find the standard protocols by.
#pragma once

#include <QString>

namespace ZarvoProtocolNames
{
inline const QString kAdjustSettings = QStringLiteral("Adjust Settings Protocol");
inline const QString kSampling = QStringLiteral("Sampling Protocol");
inline const QString kQuickClean = QStringLiteral("Quick Clean Protocol");
inline const QString kBackFlush = QStringLiteral("Back Flush Protocol");
} // namespace ZarvoProtocolNames
