// The early generation's answers to the rows of the generation suite's differences table where they are
// not the current core's.
#pragma once

#include <map>
#include <string>

const std::map<std::string, std::string>& EarlyAnswers();
