// The suite's own programs as this build lays them out: the names a fresh root's start page offers.
#pragma once

#include <vector>

struct TSuiteProgram
{
    const char* name;  // the program's product name ("Zarvo SolvanePro", "Trovlane")
    const char* path;  // its file
    bool cleaning;     // the cleaning program, which the start page's Cleaning button starts
};

const std::vector<TSuiteProgram>& SuitePrograms();
