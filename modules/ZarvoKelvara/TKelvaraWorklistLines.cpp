#include "TKelvaraWorklistLines.h"

namespace Kelvara
{
namespace
{
// Whether the next line goes to continuation page k + 1, from page k with r the next line's position.
// The third page's rule holds for every further page, so lines never pile onto the last one.
bool NextPage(int page, double r, int lines, double length)
{
    if (page == 0)
        return length < r / 2.3 + 10;
    if (page == 1)
        return length < (r - 120) / 2.3 + 20 && lines > 40;
    return length < (r - 120) / 2.3 + 30 && lines > 20 * (page + 1);
}
} // namespace

std::vector<int> WorklistLineBands(int tubeLines, int wellLines, double length)
{
    std::vector<int> bands;
    int page = 0;
    double r = kFirstLine;
    for (int i = 0; i < tubeLines; ++i)
    {
        bands.push_back(page);
        r += kLineStep;
    }
    for (int i = 0; i < wellLines; ++i)
    {
        bands.push_back(page);
        r += kLineStep;
        if (NextPage(page, r, int(bands.size()), length))
        {
            ++page;
            r = kContinuationTop;
        }
    }
    return bands;
}

} // namespace Kelvara
