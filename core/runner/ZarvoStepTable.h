// A protocol's step table from rows of (description, time in ms, whether the host may force the next
// step, XML), numbered from 1, and edits of single steps by number.
#pragma once

#include "runner/CZarvoProtocol.h"

#include <initializer_list>
#include <vector>

namespace ZarvoStepTable
{
using Steps = std::vector<CZarvoProtocol::ProtocolStep>;

struct Row
{
    const char* description;
    long ms;
    bool skip;
    const char* xml;
};

Steps Build(std::initializer_list<Row> rows);
// A step's time by its number (from 1); nothing for a number the table does not have.
void SetStepTime(Steps& steps, int number, long ms);
// Replaces a step's row by its number (from 1); nothing for a number the table does not have.
void SetStep(Steps& steps, int number, const Row& row);
} // namespace ZarvoStepTable
