// Generated and mutated expression texts over random variables: no crash, no hang, no value that is
// neither a number nor the error value, and a parsed tree that agrees with a fresh parse after the
// variables change. The sanitizer build runs the same cases.
#include "regions/TExpressionNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>

namespace
{
constexpr double E = TExpressionNode::kErrorValue;

// The order matters: the first 17 entries, SIN to ARCTG, are the function names, and expression()
// draws from them by index. A new function name belongs in that block, together with a change of
// the 17 there.
const char* const kWords[] = {"SIN", "COS", "EXP", "TAN", "LOG", "ATG", "ABS", "TG", "LN", "SQRT", "ASIN",
    "ATAN", "ACOS", "ARCSIN", "ARCCOS", "ARCTAN", "ARCTG", "PI", "pi", "E", "Error", "#", "^", "*", "/",
    "+", "-", ",", ":", ";", "(", ")", "[[", "]]", " ", "\t", "\r", ".", "1.5", "0", "2", "1E3", "\xc2\xb5"};

// One generator with a fixed seed feeds all choices, so a build repeats its cases. An added or
// removed draw shifts everything after it. The order in which operands and arguments are evaluated
// is partly left to the compiler, so another one may produce other texts.
class TFuzzer
{
public:
    explicit TFuzzer(unsigned seed)
        : mRandom(seed)
    {
    }

    // The result lies between 0 and n - 1. n must not be zero, which is why callers test for empty
    // lists and texts first.
    unsigned below(unsigned n) { return unsigned(mRandom() % n); }

    double randomValue()
    {
        static const double kSpecial[] = {E, -E, 0.0, -0.0, 1e-300, 1e300, 1.0, -1.0, 2.0, 0.5,
            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::denorm_min(), 450359962737049.6, 1024.0, 308.0};
        if (below(3) == 0)
            return kSpecial[below(std::size(kSpecial))];
        // A number from -10.00 to 10.00 is scaled by a power of two from -20 to 19. For example,
        // draws of 1500 and 23 give 5.0 times 8, which is 40.
        return std::ldexp(double(int(mRandom() % 2001) - 1000) / 100.0, int(below(40)) - 20);
    }

    QByteArray randomName()
    {
        QByteArray name;
        // The length counts pieces, not bytes, since a word adds several. It is usually 1 to 12,
        // and in one of eight names up to 300.
        const unsigned length = 1 + below(below(8) == 0 ? 300 : 12);
        for (unsigned i = 0; i < length; ++i)
        {
            switch (below(4))
            {
            case 0: name += kWords[below(std::size(kWords))]; break;
            case 1: name += char(0x80 + below(128)); break;
            default: name += char('A' + below(26)); break;
            }
        }
        return below(5) == 0 ? name : "[[" + name + "]]";
    }

    QByteArray expression(const std::deque<TExpressionVariable>& variables, int depth)
    {
        // Each level passes on depth - 1, so the recursion ends at the latest at zero. A binary
        // step doubles the text, so a depth of 6 gives at most 64 leaves.
        if (depth <= 0 || below(4) == 0)
        {
            switch (below(4))
            {
            case 0: return QByteArray::number(below(1000)) + (below(2) ? "." + QByteArray::number(below(100)) : "");
            case 1: return variables.empty() ? "PI" : variables[below(unsigned(variables.size()))].name;
            case 2: return kWords[below(std::size(kWords))];
            default: return "PI";
            }
        }
        // The joining texts include an empty one, a blank and a comma, so operands also meet with
        // no operator between them.
        static const char* const kBinary[] = {"+", "-", "*", "/", "^", "#", "E", ",", "", " "};
        switch (below(4))
        {
        case 0: return "(" + expression(variables, depth - 1) + ")";
        case 1: return QByteArray(kWords[below(17)]) + (below(2) ? "(" + expression(variables, depth - 1) + ")" : " " + expression(variables, depth - 1));
        case 2: return "-" + expression(variables, depth - 1);
        default:
            return expression(variables, depth - 1) + kBinary[below(std::size(kBinary))]
                + expression(variables, depth - 1);
        }
    }

    QByteArray mutate(QByteArray text)
    {
        const unsigned edits = 1 + below(6);
        for (unsigned e = 0; e < edits; ++e)
        {
            // Positions refer to the text as the earlier edits left it. An empty text gets
            // position 0, where inserting still works.
            const int at = text.isEmpty() ? 0 : int(below(unsigned(text.size())));
            switch (below(5))
            {
            case 0: text.remove(at, 1 + below(4)); break;
            case 1: text.insert(at, kWords[below(std::size(kWords))]); break;
            case 2:
                if (!text.isEmpty())
                    text[at] = char(below(256));
                break;
            case 3:
                if (!text.isEmpty())
                    text.insert(at, text.mid(below(unsigned(text.size())), below(100)));
                break;
            // Up to 299 copies of one word make long runs, such as deeply nested opening
            // parentheses.
            default: text.insert(at, QByteArray(kWords[below(std::size(kWords))]).repeated(below(300))); break;
            }
        }
        return text;
    }

private:
    std::mt19937 mRandom;
};

// Zeros of either sign count as equal. NaN equals nothing, not even itself, so it fails the
// comparison.
bool same(double a, double b)
{
    return a == b || (a == 0.0 && b == 0.0);
}
} // namespace

TEST(TExpressionFuzzTest, GeneratedAndMutatedTexts)
{
    TFuzzer fuzzer(20261218);
    for (int round = 0; round < 3000; ++round)
    {
        // The list below holds pointers to these variables, and a deque does not move its elements
        // when it grows at the end. They are declared before the nodes and so outlive them.
        std::deque<TExpressionVariable> variables;
        const unsigned count = fuzzer.below(6);
        for (unsigned i = 0; i < count; ++i)
            variables.emplace_back(fuzzer.randomName(), fuzzer.randomValue());
        QList<TExpressionVariable*> list;
        for (TExpressionVariable& variable : variables)
            list.append(&variable);

        QByteArray text = fuzzer.expression(variables, int(fuzzer.below(7)));
        if (fuzzer.below(2) == 0)
            text = fuzzer.mutate(text);
        // The text may hold control bytes and zeros, so it is percent-encoded for the failure
        // message, and cut to 200 bytes first.
        SCOPED_TRACE(text.left(200).toPercentEncoding().constData());

        const TExpressionNode node(text, list);
        const double first = node.value();
        EXPECT_TRUE(first == E || std::isfinite(first));
        EXPECT_TRUE(same(node.value(), first));

        // Parentheses around the whole text change nothing.
        if (!node.hasErrorNode())
        {
            const TExpressionNode wrapped("(" + text + ")", list);
            EXPECT_FALSE(wrapped.hasErrorNode());
            EXPECT_TRUE(same(wrapped.value(), first));
        }

        // New values: the tree reads them as a fresh parse would.
        for (TExpressionVariable& variable : variables)
            variable.value = fuzzer.randomValue();
        // The text and the variables are the same as for the first node, so a difference can only
        // come from something the older tree kept from its parse or its earlier evaluation.
        const TExpressionNode fresh(text, list);
        EXPECT_EQ(fresh.hasErrorNode(), node.hasErrorNode());
        EXPECT_TRUE(same(node.value(), fresh.value()));
    }
}
