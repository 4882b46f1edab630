// The older generation's answers to the generation suite's differences, by row, in each of its forms.
#pragma once

#include <map>
#include <string>

struct OlderAnswer
{
    const char* quantitation;
    const char* fiveParameter;
};

// Rows the older generation answers otherwise than the current core; the others it answers as the current.
const std::map<std::string, OlderAnswer>& OlderAnswers();
// The form this test program runs: "quant" or "5param" (set before any test runs).
bool OlderFiveParameterForm();
