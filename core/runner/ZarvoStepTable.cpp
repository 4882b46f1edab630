/*
 * Turns literal rows into protocol steps and edits a finished table in place. Step n sits at index
 * n - 1 throughout, so a number finds its step without a search.
 */
#include "runner/ZarvoStepTable.h"

namespace ZarvoStepTable
{
namespace
{
CZarvoProtocol::ProtocolStep StepOf(int number, const Row& row)
{
    CZarvoProtocol::ProtocolStep step;
    step.nStepNumber = number;
    step.strDescription = QString::fromLatin1(row.description);
    step.lnTimeAllocated = row.ms;
    step.bAllowForcedNextStep = row.skip;
    step.strXML = QString::fromLatin1(row.xml);
    return step;
}
} // namespace

Steps Build(std::initializer_list<Row> rows)
{
    Steps steps;
    // The size is read before the push: the first row sees 0 and gets number 1, the third sees 2
    // and gets 3.
    for (const Row& row : rows)
        steps.push_back(StepOf(static_cast<int>(steps.size()) + 1, row));
    return steps;
}

void SetStepTime(Steps& steps, int number, long ms)
{
    if (number >= 1 && number <= static_cast<int>(steps.size()))
        steps[static_cast<size_t>(number - 1)].lnTimeAllocated = ms;
}

void SetStep(Steps& steps, int number, const Row& row)
{
    if (number >= 1 && number <= static_cast<int>(steps.size()))
        steps[static_cast<size_t>(number - 1)] = StepOf(number, row);
}
} // namespace ZarvoStepTable
