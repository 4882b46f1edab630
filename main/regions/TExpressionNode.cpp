#include "regions/TExpressionNode.h"

#include <charconv>
#include <cmath>
#include <string_view>

// The parser never builds node objects: each node writes its operation right after its children's code,
// so the compiled program comes out in one pass and a tree of any size is freed with one vector. Chains
// of one operator (1+2+3+..., split from the right, so grouping from the left) are walked in a loop rather
// than by recursing into the left part; recursion only follows real nesting (parentheses, function
// arguments, signs, operator levels) and stops at kMaxDepth, where the text becomes an error node.

enum class TExpressionNode::Op : unsigned char
{
    PushNumber,
    PushVariable,
    Add,
    Subtract,
    Negate,
    Multiply,
    Divide,
    Power,
    SquareRoot,
    NthRoot,
    Abs,
    Sin,
    Cos,
    Tan,
    Log,
    Exp,
    Acos,
    Asin,
    Atan,
    Atan2,
    PowerOfTen,
};

namespace
{
constexpr double kError = TExpressionNode::kErrorValue;
// Square roots of the largest finite and of the smallest normal double: operands beyond them would
// overflow or lose everything in a product.
constexpr double kLarge = 1.3407807929942596e154;
constexpr double kSmall = 1.4916681462400413e-154;
// 2^52 / 10: beyond it the trigonometric functions have no significant digits left.
constexpr double kTrigLimit = 450359962737049.6;
constexpr double kPi = 3.141592653589793;

// Deep enough for any expression a person writes; deeper text from a file must not exhaust the stack.
constexpr int kMaxDepth = 200;

// Node kinds, as far as the parent needs them (atan of a list is atan2).
enum class Kind
{
    Error,
    List,
    Number,
    Variable,
    Operation,
};

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Names are UTF-8: only ASCII letters have a case; every other byte must be equal.
bool matchesAt(const QByteArray& text, int at, const QByteArray& name)
{
    if (name.isEmpty() || at + name.size() > text.size())
        return false;
    for (int i = 0; i < name.size(); ++i)
        if (asciiUpper(text[at + i]) != asciiUpper(name[i]))
            return false;
    return true;
}

bool isDigitOrDot(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// The longest leading part that reads as a decimal number ("1.2.3" is 1.2, "." is 0), independent of the
// C locale's decimal separator.
double numberValue(const char* begin, const char* end)
{
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (error == std::errc::invalid_argument)
        return 0.0;
    if (error == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: an integer digit other than 0 means too large.
        for (const char* c = begin; c != end && *c != '.'; ++c)
            if (*c != '0')
                return kError;
        return 0.0;
    }
    return value;
}
} // namespace

class TExpressionNode::Parser
{
public:
    Parser(TExpressionNode& node, const QByteArray& text, const QList<TExpressionVariable*>& variables)
        : mNode(node)
        , mVariables(variables)
    {
        compact(text);
        if (!tokenize())
        {
            error();
            return;
        }
        parse(0, int(mTokens.size()), 0, false);
    }

    int maxStack() const { return mMaxStack; }

private:
    enum class TokenType : unsigned char
    {
        Reference,
        Function,
        Number,
        Pi,
        Open,
        Close,
        Blank,
        Other,
    };

    struct Token
    {
        TokenType type;
        char ch;
        TExpressionNode::Op function;
        int begin;
        int end;
        int match; // the other parenthesis of Open and Close
    };

    enum class ItemType : unsigned char
    {
        Unit,
        Application,
        Operator,
    };

    // An element of a text in which function applications are formed: a unit (reference, number,
    // constant, parenthesised group), a function with its argument, or any other single token.
    struct Item
    {
        ItemType type;
        char ch;
        TExpressionNode::Op function;
        int begin;
        int end;
        int argBegin;
        int argEnd;
    };

    // Spaces only separate for readability, except inside a reference ("[[R1 MEAN]]").
    void compact(const QByteArray& text)
    {
        mText.reserve(text.size());
        int close = -1; // the "]]" that ends the reference being copied
        bool noMoreClose = false;
        for (int i = 0; i < text.size(); ++i)
        {
            const char c = text[i];
            if (i > close && !noMoreClose && c == '[' && i + 1 < text.size() && text[i + 1] == '[')
            {
                close = int(text.indexOf("]]", i + 2));
                if (close < 0)
                    noMoreClose = true;
                else
                    close += 1; // the last byte of the reference
            }
            if (i > close && (c == ' ' || c == '\t' || c == '\n'))
                continue;
            mText.append(c);
        }
    }

    static bool isOperandEnd(const Token& token)
    {
        return token.type == TokenType::Reference || token.type == TokenType::Number
            || token.type == TokenType::Pi || token.type == TokenType::Close;
    }

    static bool isBinary(TExpressionNode::Op op)
    {
        using O = TExpressionNode::Op;
        return op == O::Add || op == O::Subtract || op == O::Multiply || op == O::Divide || op == O::Power
            || op == O::NthRoot || op == O::PowerOfTen || op == O::Atan2;
    }

    static bool isUnit(const Item& item) { return item.type != ItemType::Operator; }

    // The longest variable name at `at`, letter case ignored; 0 when none.
    int referenceLength(int at) const
    {
        int best = 0;
        const char first = asciiUpper(mText[at]);
        for (const TExpressionVariable* variable : mVariables)
        {
            const QByteArray& name = variable->name;
            if (name.size() > best && asciiUpper(name[0]) == first && matchesAt(mText, at, name))
                best = int(name.size());
        }
        return best;
    }

    // The built-in function name at `at`, tried in this order; its length, 0 when none.
    int functionAt(int at, TExpressionNode::Op& function) const
    {
        struct Name
        {
            std::string_view text;
            TExpressionNode::Op function;
        };
        using O = TExpressionNode::Op;
        static const Name kNames[] = {
            {"SIN", O::Sin}, {"COS", O::Cos}, {"EXP", O::Exp}, {"TAN", O::Tan}, {"LOG", O::Log},
            {"ATG", O::Atan}, {"ABS", O::Abs}, {"TG", O::Tan}, {"LN", O::Log}, {"SQRT", O::SquareRoot},
            {"ASIN", O::Asin}, {"ATAN", O::Atan}, {"ACOS", O::Acos}, {"ARCSIN", O::Asin},
            {"ARCCOS", O::Acos}, {"ARCTAN", O::Atan}, {"ARCTG", O::Atan},
        };
        const char first = asciiUpper(mText[at]);
        if (first != 'S' && first != 'C' && first != 'E' && first != 'T' && first != 'L' && first != 'A')
            return 0;
        for (const Name& name : kNames)
        {
            const QByteArray text = QByteArray::fromRawData(name.text.data(), qsizetype(name.text.size()));
            if (matchesAt(mText, at, text))
            {
                function = name.function;
                return int(text.size());
            }
        }
        return 0;
    }

    // Marks the operands once for the whole text; false when the parentheses do not pair.
    bool tokenize()
    {
        std::vector<int> open;
        const int size = int(mText.size());
        for (int i = 0; i < size;)
        {
            Token token {TokenType::Other, mText[i], TExpressionNode::Op::PushNumber, i, i + 1, -1};
            TExpressionNode::Op function = TExpressionNode::Op::PushNumber;
            const int reference = referenceLength(i);
            const int name = functionAt(i, function);
            const char c = mText[i];
            if (reference > 0 && reference > name)
            {
                token.type = TokenType::Reference;
                token.end = i + reference;
            }
            else if (name > 0)
            {
                token.type = TokenType::Function;
                token.function = function;
                token.end = i + name;
            }
            else if (isDigitOrDot(c))
            {
                token.type = TokenType::Number;
                while (token.end < size && isDigitOrDot(mText[token.end]))
                    ++token.end;
            }
            else if (asciiUpper(c) == 'P' && i + 1 < size && asciiUpper(mText[i + 1]) == 'I')
            {
                token.type = TokenType::Pi;
                token.end = i + 2;
            }
            else if (c == '(')
            {
                token.type = TokenType::Open;
                open.push_back(int(mTokens.size()));
            }
            else if (c == ')')
            {
                if (open.empty())
                    return false;
                token.type = TokenType::Close;
                token.match = open.back();
                mTokens[size_t(open.back())].match = int(mTokens.size());
                open.pop_back();
            }
            else if (c == '\r' || c == '\v' || c == '\f')
            {
                token.type = TokenType::Blank;
            }
            mTokens.push_back(token);
            i = token.end;
        }
        return open.empty();
    }

    QByteArray textOf(int begin, int end) const
    {
        const int from = mTokens[size_t(begin)].begin;
        return QByteArray::fromRawData(mText.constData() + from, mTokens[size_t(end - 1)].end - from);
    }

    bool isOperator(int token, char c) const
    {
        return mTokens[size_t(token)].type == TokenType::Other && mTokens[size_t(token)].ch == c;
    }

    void append(TExpressionNode::Op op, double number = kError, const TExpressionVariable* variable = nullptr)
    {
        if (op == TExpressionNode::Op::PushNumber || op == TExpressionNode::Op::PushVariable)
            mMaxStack = std::max(mMaxStack, ++mStack);
        else if (isBinary(op))
            --mStack;
        mNode.mCode.push_back({op, number, variable});
    }

    Kind error()
    {
        mNode.mHasErrorNode = true;
        append(TExpressionNode::Op::PushNumber, kError);
        return Kind::Error;
    }

    // `noSplits`: the caller has already found no top-level ",", "+" or subtraction in this text.
    Kind parse(int begin, int end, int depth, bool noSplits)
    {
        if (depth > kMaxDepth)
            return error();
        for (;;)
        {
            while (begin < end && mTokens[size_t(begin)].type == TokenType::Blank)
                ++begin;
            while (begin < end && mTokens[size_t(end - 1)].type == TokenType::Blank)
                --end;
            if (begin < end && mTokens[size_t(begin)].type == TokenType::Open
                && mTokens[size_t(begin)].match == end - 1)
            {
                ++begin;
                --end;
                noSplits = false;
                continue;
            }
            if (begin < end && (isOperator(begin, ':') || isOperator(begin, ';')))
            {
                ++begin;
                continue;
            }
            break;
        }
        if (begin == end || textOf(begin, end) == "Error")
            return error();

        if (end - begin == 1)
        {
            const Token& token = mTokens[size_t(begin)];
            const QByteArray text = textOf(begin, end);
            if (token.type == TokenType::Number)
            {
                append(TExpressionNode::Op::PushNumber, numberValue(text.constBegin(), text.constEnd()));
                return Kind::Number;
            }
            if (text == "pi" || text == "PI" || text == "Pi")
            {
                append(TExpressionNode::Op::PushNumber, kPi);
                return Kind::Number;
            }
            if (token.type == TokenType::Reference)
            {
                for (const TExpressionVariable* variable : mVariables)
                {
                    if (variable->name == text)
                    {
                        append(TExpressionNode::Op::PushVariable, 0.0, variable);
                        return Kind::Variable;
                    }
                }
            }
        }

        if (!noSplits)
        {
            if (splitChain(begin, end, depth, ','))
                return Kind::List;
            if (splitChain(begin, end, depth, '+'))
                return Kind::Operation;
            if (splitChain(begin, end, depth, '-'))
                return Kind::Operation;
        }
        if (isOperator(begin, '-'))
        {
            parse(begin + 1, end, depth + 1, true);
            append(TExpressionNode::Op::Negate);
            return Kind::Operation;
        }
        return products(begin, end, depth);
    }

    bool splitsAt(int begin, int token, char c) const
    {
        if (!isOperator(token, c))
            return false;
        // A "-" is a subtraction only after a complete operand; elsewhere it is a sign.
        return c != '-' || (token > begin && isOperandEnd(mTokens[size_t(token - 1)]));
    }

    // Splits at every top-level c: the rightmost split first, so the parts group from the left.
    bool splitChain(int begin, int end, int depth, char c)
    {
        int first = -1;
        for (int i = begin; i < end && first < 0; ++i)
        {
            if (mTokens[size_t(i)].type == TokenType::Open)
                i = mTokens[size_t(i)].match;
            else if (splitsAt(begin, i, c))
                first = i;
        }
        if (first < 0)
            return false;
        using O = TExpressionNode::Op;
        const bool list = c == ',';
        const O op = c == '+' ? O::Add : O::Subtract;
        parse(begin, first, depth + 1, false);
        int start = first + 1;
        for (int i = start; i < end; ++i)
        {
            if (mTokens[size_t(i)].type == TokenType::Open)
            {
                i = mTokens[size_t(i)].match;
            }
            else if (splitsAt(begin, i, c))
            {
                parse(start, i, depth + 1, false);
                if (!list)
                    append(op);
                start = i + 1;
            }
        }
        parse(start, end, depth + 1, false);
        if (!list)
            append(op);
        return true;
    }

    Kind products(int begin, int end, int depth)
    {
        const size_t base = mItems.size();
        struct Release
        {
            std::vector<Item>& items;
            size_t base;
            ~Release() { items.resize(base); }
        } release {mItems, base};

        formApplications(begin, end);
        const size_t count = mItems.size() - base;
        if (count == 1 && mItems[base].type == ItemType::Application)
        {
            const Item item = mItems[base];
            const Kind argument = parse(item.argBegin, item.argEnd, depth + 1, false);
            using O = TExpressionNode::Op;
            append(item.function == O::Atan && argument == Kind::List ? O::Atan2 : item.function);
            return Kind::Operation;
        }
        using O = TExpressionNode::Op;
        if (itemChain(base, end, depth, '*', O::Multiply, true) || itemChain(base, end, depth, '/', O::Divide, false)
            || itemChain(base, end, depth, '^', O::Power, false) || roots(base, end, depth)
            || itemChain(base, end, depth, 'E', O::PowerOfTen, false))
            return Kind::Operation;
        return error();
    }

    // A function name takes the parenthesised group right after it, or else everything up to the end of
    // the last complete operand before the next function name.
    void formApplications(int begin, int end)
    {
        for (int i = begin; i < end;)
        {
            const Token& token = mTokens[size_t(i)];
            Item item {ItemType::Operator, token.ch, token.function, i, i + 1, 0, 0};
            switch (token.type)
            {
            case TokenType::Open:
                item.type = ItemType::Unit;
                item.end = token.match + 1;
                break;
            case TokenType::Reference:
            case TokenType::Number:
            case TokenType::Pi:
                item.type = ItemType::Unit;
                break;
            case TokenType::Function:
            {
                item.type = ItemType::Application;
                int next = i + 1;
                while (next < end && mTokens[size_t(next)].type == TokenType::Blank)
                    ++next;
                if (next < end && mTokens[size_t(next)].type == TokenType::Open)
                {
                    item.argBegin = next;
                    item.end = item.argEnd = mTokens[size_t(next)].match + 1;
                    break;
                }
                int last = i + 1;
                for (int j = i + 1; j < end && mTokens[size_t(j)].type != TokenType::Function; ++j)
                {
                    if (mTokens[size_t(j)].type == TokenType::Open)
                        j = mTokens[size_t(j)].match;
                    if (isOperandEnd(mTokens[size_t(j)]))
                        last = j + 1;
                }
                item.argBegin = i + 1;
                item.end = item.argEnd = last;
                break;
            }
            default:
                break;
            }
            mItems.push_back(item);
            i = item.end;
        }
    }

    // Splits the items at every c (and, for products, between two units that follow each other): the
    // rightmost split first, so the parts group from the left.
    bool itemChain(size_t base, int end, int depth, char c, TExpressionNode::Op op, bool implicit)
    {
        const size_t stop = mItems.size();
        auto splitsBefore = [&](size_t k) {
            return (mItems[k].type == ItemType::Operator && mItems[k].ch == c)
                || (implicit && k > base && isUnit(mItems[k - 1]) && isUnit(mItems[k]));
        };
        size_t first = base;
        while (first < stop && !splitsBefore(first))
            ++first;
        if (first == stop)
            return false;
        int start = mItems[base].begin;
        bool left = true;
        for (size_t k = first; k < stop; ++k)
        {
            if (!splitsBefore(k))
                continue;
            const Item item = mItems[k];
            parse(start, item.begin, depth + 1, false);
            if (!left)
                append(op);
            left = false;
            start = item.type == ItemType::Operator ? item.end : item.begin;
        }
        parse(start, end, depth + 1, false);
        append(op);
        return true;
    }

    // "#" after a complete operand is an n-th root (index # radicand); anywhere else a square root of
    // what follows, and what comes before it is dropped.
    bool roots(size_t base, int end, int depth)
    {
        const size_t stop = mItems.size();
        auto isRoot = [&](size_t k) { return mItems[k].type == ItemType::Operator && mItems[k].ch == '#'; };
        size_t first = stop;
        size_t lastSquare = stop;
        for (size_t k = base; k < stop; ++k)
        {
            if (!isRoot(k))
                continue;
            if (first == stop)
                first = k;
            if (k == base || !isUnit(mItems[k - 1]))
                lastSquare = k;
        }
        if (first == stop)
            return false;
        using O = TExpressionNode::Op;
        size_t k = first;
        if (lastSquare == stop)
        {
            parse(mItems[base].begin, mItems[first].begin, depth + 1, false);
        }
        else
        {
            k = lastSquare;
        }
        bool square = lastSquare != stop;
        while (k < stop)
        {
            size_t next = k + 1;
            while (next < stop && !isRoot(next))
                ++next;
            const int termEnd = next < stop ? mItems[next].begin : end;
            parse(mItems[k].end, termEnd, depth + 1, false);
            append(square ? O::SquareRoot : O::NthRoot);
            square = false;
            k = next;
        }
        return true;
    }

    TExpressionNode& mNode;
    const QList<TExpressionVariable*>& mVariables;
    QByteArray mText;
    std::vector<Token> mTokens;
    std::vector<Item> mItems; // scratch shared by all levels: each level appends and then removes its own
    int mStack = 0;
    int mMaxStack = 0;
};

TExpressionVariable::TExpressionVariable(const QByteArray& name, double value)
    : name(name)
    , value(value)
{
}

TExpressionNode::TExpressionNode(const QByteArray& text, const QList<TExpressionVariable*>& variables)
{
    const Parser parser(*this, text, variables);
    mCode.shrink_to_fit();
    mStack.resize(size_t(std::max(1, parser.maxStack())));
}

TExpressionNode::~TExpressionNode() = default;

bool TExpressionNode::hasErrorNode() const
{
    return mHasErrorNode;
}

namespace
{
// Overflow to infinity, and anything not a number, has no value either.
double checked(double value)
{
    return std::isfinite(value) ? value : kError;
}

bool beyondLarge(double value)
{
    return value == kError || std::fabs(value) > kLarge;
}

double add(double a, double b)
{
    return beyondLarge(b) || beyondLarge(a) ? kError : checked(a + b);
}

double subtract(double a, double b)
{
    return beyondLarge(b) || beyondLarge(a) ? kError : checked(a - b);
}

// The small right operand is tested first: a x 0 is 0 even when a has no value.
double multiply(double a, double b)
{
    if (std::fabs(b) < kSmall)
        return 0.0;
    if (beyondLarge(b))
        return kError;
    if (std::fabs(a) < kSmall)
        return 0.0;
    if (beyondLarge(a))
        return kError;
    return checked(a * b);
}

double divide(double a, double b)
{
    if (std::fabs(b) < kSmall || beyondLarge(b))
        return kError;
    if (std::fabs(a) < kSmall)
        return 0.0;
    if (beyondLarge(a))
        return kError;
    return checked(a / b);
}

double power(double a, double b)
{
    if (a == 0.0)
        return 0.0;
    if (a == kError || b == kError || std::fabs(b * std::log(std::fabs(a))) > 1024.0
        || (a < 0.0 && std::trunc(b) != b))
        return kError;
    return checked(std::pow(a, b));
}

double nthRoot(double index, double radicand)
{
    if (index == kError || radicand == kError || index == 0.0
        || radicand * std::log(std::fabs(index)) < -1021.0)
        return kError;
    if (radicand >= 0.0)
        return checked(std::pow(radicand, 1.0 / index));
    const double parity = std::fmod(index, 2.0);
    if (parity == 1.0 || parity == -1.0)
        return checked(-std::pow(-radicand, 1.0 / index));
    return kError;
}

double powerOfTen(double mantissa, double exponent)
{
    if (exponent == kError || std::fabs(exponent) > 308.0)
        return kError;
    if (std::fabs(mantissa) < kSmall)
        return 0.0;
    if (beyondLarge(mantissa))
        return kError;
    return checked(mantissa * std::pow(10.0, exponent));
}

double atan2Checked(double y, double x)
{
    if (x == kError || std::fabs(x) > kTrigLimit || y == kError || std::fabs(y) > kTrigLimit
        || (x == 0.0 && y == 0.0))
        return kError;
    return checked(std::atan2(y, x));
}
} // namespace

double TExpressionNode::value() const
{
    double* top = mStack.data();
    for (const Instruction& instruction : mCode)
    {
        switch (instruction.op)
        {
        case Op::PushNumber:
            *top++ = instruction.number;
            continue;
        case Op::PushVariable:
            *top++ = checked(instruction.variable->value);
            continue;
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        case Op::Power:
        case Op::NthRoot:
        case Op::PowerOfTen:
        case Op::Atan2:
        {
            const double b = *--top;
            double& a = top[-1];
            switch (instruction.op)
            {
            case Op::Add: a = add(a, b); break;
            case Op::Subtract: a = subtract(a, b); break;
            case Op::Multiply: a = multiply(a, b); break;
            case Op::Divide: a = divide(a, b); break;
            case Op::Power: a = power(a, b); break;
            case Op::NthRoot: a = nthRoot(a, b); break;
            case Op::PowerOfTen: a = powerOfTen(a, b); break;
            default: a = atan2Checked(a, b); break;
            }
            continue;
        }
        default:
        {
            double& x = top[-1];
            if (x == kError)
                continue;
            switch (instruction.op)
            {
            case Op::Negate: x = -x; break;
            case Op::Abs: x = std::fabs(x); break;
            case Op::SquareRoot: x = x > kLarge || x < 0.0 ? kError : std::sqrt(x); break;
            case Op::Sin: x = std::fabs(x) > kTrigLimit ? kError : std::sin(x); break;
            case Op::Cos: x = std::fabs(x) > kTrigLimit ? kError : std::cos(x); break;
            case Op::Tan: x = std::fabs(x) > kTrigLimit ? kError : std::tan(x); break;
            case Op::Log: x = x <= 0.0 ? kError : std::log(x); break;
            case Op::Exp: x = x > 1024.0 ? kError : checked(std::exp(x)); break;
            case Op::Asin: x = std::fabs(x) > 1.0 ? kError : std::asin(x); break;
            case Op::Acos: x = std::fabs(x) > 1.0 ? kError : std::acos(x); break;
            default: x = std::atan(x); break;
            }
            continue;
        }
        }
    }
    return top == mStack.data() ? kErrorValue : top[-1];
}
