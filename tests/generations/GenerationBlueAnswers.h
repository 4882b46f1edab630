// The blue-laser generation's answers to the generation suite's differences, by row.
#pragma once

#include <map>
#include <string>

// Rows the blue generation answers otherwise than the current core; the others it answers as the current.
const std::map<std::string, std::string>& BlueAnswers();
