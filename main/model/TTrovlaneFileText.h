// What the worklist's readers and writers share: the message for a file that is no worklist, the largest
// file they read, and the mixing speed's name.
#pragma once

#include <QString>

namespace TrovlaneFileText
{
inline QString formatError()
{
    return QStringLiteral("The file format is incorrect. Please verify that the specified file "
                          "is a valid Quorla Worklist file.");
}

// A worklist names at most sixteen tubes and 384 wells; anything this large is no worklist.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

// 0 "Low", 1 "Medium", anything else "High".
inline QString speedName(int speed)
{
    return speed == 0 ? QStringLiteral("Low") : speed == 1 ? QStringLiteral("Medium") : QStringLiteral("High");
}
} // namespace TrovlaneFileText
