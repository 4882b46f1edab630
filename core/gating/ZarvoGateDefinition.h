// The gate definition language shared by the gate classes of every generation: infix text to a postfix
// form ('R' one operand, '!' NOT, '&' AND, '|' OR) and the postfix form to a truth table. Which operands
// exist is the caller's: it resolves each one as it is read.
#pragma once

#include "platform/ZarvoExport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ZarvoGateDefinition
{
// " AND ", " OR " and "NOT " become "&&", "||" and "!"; an operand is a letter and then letters and digits.
// NOT binds tightest, AND over OR, equal operators from the left. False on any other character (blanks
// included), a lone "&" or "|", unbalanced parentheses, an operand resolve refuses, or an unfinished
// text; postfix is then partial.
ZARVO_EXPORT bool Convert(std::string_view text, std::string& postfix,
                          const std::function<bool(std::string_view operand)>& resolve);

// 2^operands entries; entry j is the postfix form's value with operand i taking bit i of j. False (table
// untouched) when the form does not have exactly that many operands or is not well formed.
ZARVO_EXPORT bool Compile(std::string_view postfix, int operands, std::vector<std::uint8_t>& table);
} // namespace ZarvoGateDefinition
