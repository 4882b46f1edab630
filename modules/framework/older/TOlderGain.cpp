// The forward-scatter gain steps of the older build, apart from its worklist tables so that a program showing
// the gain links no worklist.
#include "older/TOlderFramework.h"

namespace OlderFramework
{
int ValidFSCStep(int step)
{
    return step < 1 || step > 8 ? 4 : step;
}

QString FSCGainText(int step)
{
    static const std::array<const char*, 8> texts = {"x 1", "x 2", "x 4", "x 8", "x 16", "x 32", "x 64", "x 128"};
    return QString::fromLatin1(texts[static_cast<std::size_t>(ValidFSCStep(step) - 1)]);
}

QString FSCGainLabel(int step)
{
    return QStringLiteral("FSC Gain: ") + FSCGainText(step);
}
} // namespace OlderFramework
