#include "GenerationEarlyAnswers.h"

const std::map<std::string, std::string>& EarlyAnswers()
{
    static const std::map<std::string, std::string> answers = {
        {"generation name", "early"},
    };
    return answers;
}
