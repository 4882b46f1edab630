/*
 * Turns a gate's infix text into a postfix string and that string into a truth table. Convert
 * reads one character at a time through a small state machine, holding operators and parentheses
 * on a stack until precedence lets them out. Compile then runs the postfix form on 64-bit words,
 * one bit per table entry. The two are tied by order: the k-th 'R' stands for the k-th operand
 * passed to resolve, and it becomes bit k of the table index.
 */
#include "gating/ZarvoGateDefinition.h"

#include <algorithm>

namespace ZarvoGateDefinition
{
namespace
{
// ASCII ranges only, so the result does not depend on the locale.
bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes behind the inserted text, so a replacement is never scanned again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
} // namespace

// Operator precedence by a stack. The states mirror what may follow: an operand, more of a token, or the
// second half of "&&" / "||".
bool Convert(std::string_view source, std::string& postfix, const std::function<bool(std::string_view)>& resolve)
{
    std::string text(source);
    ReplaceAll(text, " AND ", "&&");
    ReplaceAll(text, " OR ", "||");
    ReplaceAll(text, "NOT ", "!");

    enum class State
    {
        ExpectOperand,
        InOperand,
        AfterAnd,
        AfterOr
    };
    // For example, "A1||B2&&!C3" gives "RRR!&|": '&' leaves '|' on the stack because it binds
    // tighter, and the end of the text pops '!', '&' and '|' in that order.
    State state = State::ExpectOperand;
    std::string stack;
    std::string token;
    int open = 0;

    const auto popWhile = [&](auto keepPopping)
    {
        while (!stack.empty() && keepPopping(stack.back()))
        {
            postfix.push_back(stack.back());
            stack.pop_back();
        }
    };
    // An empty token means the operand was already resolved, as after a closing parenthesis.
    const auto resolvePending = [&]() -> bool
    {
        if (token.empty())
            return true;
        const bool resolved = resolve(token);
        token.clear();
        return resolved;
    };

    for (const char c : text)
    {
        switch (state)
        {
        case State::ExpectOperand:
            if (IsLetter(c))
            {
                // Written before the name is complete; a name that resolve refuses later fails the
                // whole conversion.
                postfix.push_back('R');
                token = c;
                state = State::InOperand;
            }
            else if (c == '(')
            {
                stack.push_back(c);
                ++open;
            }
            else if (c == '!')
                stack.push_back(c);
            else
                return false;
            break;
        case State::InOperand:
            // After ')' the token is empty, so a letter or digit there is refused instead of
            // starting an operand without an operator.
            if (!token.empty() && (IsLetter(c) || IsDigit(c)))
                token.push_back(c);
            else if (c == '&' || c == '|')
            {
                if (!resolvePending())
                    return false;
                state = c == '&' ? State::AfterAnd : State::AfterOr;
            }
            else if (c == ')')
            {
                // A nonzero open count guarantees a '(' on the stack, which the pop below relies
                // on.
                if (open == 0 || !resolvePending())
                    return false;
                popWhile([](char top) { return top != '('; });
                stack.pop_back();
                --open;
            }
            else
                return false;
            break;
        case State::AfterAnd:
            if (c != '&')
                return false;
            // Popping an equal '&' groups from the left; '|' and '(' stay, as they must wait for
            // this operator's right side.
            popWhile([](char top) { return top == '!' || top == '&'; });
            stack.push_back(c);
            state = State::ExpectOperand;
            break;
        case State::AfterOr:
            if (c != '|')
                return false;
            popWhile([](char top) { return top != '('; });
            stack.push_back(c);
            state = State::ExpectOperand;
            break;
        }
    }
    // The last operand has no operator behind it to trigger its resolution. Empty text and a
    // trailing operator both end in ExpectOperand and fail here.
    if (!resolvePending() || state != State::InOperand || open != 0)
        return false;
    popWhile([](char) { return true; });
    return true;
}

// Evaluated 64 entries at a time: operand k's column over j = 64b .. 64b+63 is a fixed pattern for k < 6
// and all ones or all zeros (bit k-6 of b) beyond, so even 20 operands take a few thousand passes over the
// postfix form instead of a million.
bool Compile(std::string_view postfix, int n, std::vector<std::uint8_t>& result)
{
    if (n < 1 || n > 30 || std::count(postfix.begin(), postfix.end(), 'R') != n)
        return false;
    // Bit j of pattern k is bit k of j: pattern 0 has the odd positions set.
    static constexpr std::uint64_t kLowPatterns[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull,
                                                      0xF0F0F0F0F0F0F0F0ull, 0xFF00FF00FF00FF00ull,
                                                      0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};
    const std::size_t entries = std::size_t(1) << n;
    const std::size_t blocks = (entries + 63) / 64;
    std::vector<std::uint8_t> table(entries);
    std::vector<std::uint64_t> stack;
    stack.reserve(postfix.size());
    for (std::size_t b = 0; b < blocks; ++b)
    {
        stack.clear();
        int k = 0;
        for (const char op : postfix)
        {
            if (op == 'R')
            {
                // Operand 7 in block 2 reads bit 1 of b, which is set, matching bit 7 of the
                // indices 128..191.
                stack.push_back(k < 6 ? kLowPatterns[k] : (((b >> (k - 6)) & 1u) ? ~0ull : 0ull));
                ++k;
                continue;
            }
            if (stack.empty())
                return false;
            const std::uint64_t a = stack.back();
            if (op == '!')
            {
                stack.back() = ~a;
                continue;
            }
            stack.pop_back();
            if (stack.empty())
                return false;
            if (op == '&')
                stack.back() &= a;
            else if (op == '|')
                stack.back() |= a;
            else
                return false;
        }
        // Operands left without an operator, as in "RR", leave more than one word.
        if (stack.size() != 1)
            return false;
        const std::size_t base = b * 64;
        // Below six operands the single block is only partly used: two operands fill 4 entries.
        const std::size_t count = std::min<std::size_t>(64, entries - base);
        for (std::size_t j = 0; j < count; ++j)
            table[base + j] = static_cast<std::uint8_t>((stack.back() >> j) & 1u);
    }
    // Handed over only after every block succeeded, so a failure leaves the caller's table as it
    // was.
    result = std::move(table);
    return true;
}
} // namespace ZarvoGateDefinition
