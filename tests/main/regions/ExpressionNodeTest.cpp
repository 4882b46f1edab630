// Parsing and evaluating statistic expressions: every rule of the grammar in one table, variables read at
// each evaluation, names as the statistics pass them (upper-cased UTF-8), and texts nested or long enough
// to exhaust a recursive parser.
#include "regions/TExpressionNode.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>

namespace
{
constexpr double E = TExpressionNode::kErrorValue;
constexpr double kPi = 3.141592653589793;

struct Case
{
    const char* text;
    bool errorNode;
    double value;
};

// Variables [[X]] = 0.3, [[Y]] = 0.7, [[A]] = 2, [[B]] = 3.
const Case kCases[] = {
    // Precedence and grouping.
    {"1+2*3", false, 7},
    {"(1+2)*3", false, 9},
    {"8-2-4", false, 2},
    {"8-2+4", false, 10},
    {"8/2*4", false, 16},
    {"8/2/4", false, 1},
    {"2^3^2", false, 64},
    {"-2^2", false, -4},
    {"2*-3", false, -6},
    {"2^-1", false, 0.5},
    {"2--3", false, 5},
    {"-(2+3)", false, -5},
    {"2^3#8", false, 4},
    {"2E3^2", false, 4000000},
    // Implicit products.
    {"2(3)", false, 6},
    {"2PI", false, 6.283185307179586},
    {"(1+2)(3+4)", false, 21},
    {"2[[A]]", false, 4},
    {"[[A]][[B]]", false, 6},
    {"2SIN(0.3)", false, 2 * std::sin(0.3)},
    {"1/2PI", false, kPi / 2}, // the product is searched before the quotient
    // Functions without parentheses take the product that follows.
    {"SIN [[X]]*2", false, std::sin(0.6)},
    {"SIN [[X]]+2", false, std::sin(0.3) + 2},
    {"SIN [[X]]*COS [[Y]]", false, std::sin(0.3) * std::cos(0.7)},
    {"SIN(0.3)2", false, std::sin(0.3) * 2},
    {"SIN", true, E},
    // Numbers, constants, spaces and markers.
    {"1 2", false, 12},
    {"1.2.3", false, 1.2},
    {".5", false, 0.5},
    {"pi", false, kPi},
    {"Pi", false, kPi},
    {"PI", false, kPi},
    {"pI", true, E},
    {"  ( ( 3 ) ) ", false, 3},
    {":5", false, 5},
    {";(:2)", false, 2},
    {"2*:3", false, 6},
    // Scientific notation.
    {"1E5", false, 100000},
    {"2E0", false, 2},
    {"2E-3", false, 0.002},
    {"1E+5", true, E},
    {"5E400", false, E},
    {"2E", true, E},
    // Division and its guards.
    {"10/0", false, E},
    {"10/1E-200", false, E},
    {"0/5", false, 0},
    // A product with a zero right operand is 0 even when the left one has no value; not the reverse.
    {"(10/0)*0", false, 0},
    {"0*(10/0)", false, E},
    {"[[NOPE]]*0", true, 0},
    {"(10/0)+1", false, E},
    // Roots, powers, logarithms.
    {"SQRT(-1)", false, E},
    {"SQRT(16)", false, 4},
    {"LN(0)", false, E},
    {"LN(1)", false, 0},
    {"LOG(100)", false, 4.605170185988092},
    {"ASIN(2)", false, E},
    {"ARCSIN(1)", false, kPi / 2},
    {"ACOS(1)", false, 0},
    {"ARCCOS(0)", false, kPi / 2},
    {"(-8)^(0.5)", false, E},
    {"(-8)^(1/3)", false, E},
    {"(-2)^3", false, -8},
    {"0^0", false, 0},
    {"3#(-8)", false, -2},
    {"2#(-8)", false, E},
    {"#16", false, 4},
    {"2*#9", false, 6},
    {"2E#4", false, 2}, // text before a "#" that does not end in an operand is dropped
    {"EXP(1)", false, std::exp(1.0)},
    {"EXP(1025)", false, E},
    {"ABS(-3)", false, 3},
    {"TG(0)", false, 0},
    {"TAN(0)", false, 0},
    {"COS(0)", false, 1},
    {"SIN(1E16)", false, E},
    // Arc tangent of one value or of a pair.
    {"ATAN(1,1)", false, 0.7853981633974483},
    {"ATAN(1)", false, 0.7853981633974483},
    {"ATG(1)", false, 0.7853981633974483},
    {"ARCTAN(1)", false, 0.7853981633974483},
    {"ARCTG(1)", false, 0.7853981633974483},
    {"ATAN(0,0)", false, E},
    {"ATAN(0,-1)", false, kPi},
    // Lists: both values stay on the stack; the top one is the value.
    {"1,2", false, 2},
    {"SQRT(9,16)", false, 4},
    {"1+(2,3)", false, 5},
    // Variables and errors.
    {"[[A]]+[[B]]", false, 5},
    {"[[A]]/[[B]]*100", false, 200.0 / 3.0},
    {"[[NOPE]]", true, E},
    {"[[a]]", true, E},
    {"FOO(1)", true, E},
    {"2*X", true, E},
    {"", true, E},
    {"   ", true, E},
    {"()", true, E},
    {"Error", true, E},
    {"(1+2", true, E},
    {"1+2)", true, E},
    {"1+", true, E},
    {"*2", true, E},
};

class TExpressionTest : public ::testing::Test
{
protected:
    TExpressionVariable mX {"[[X]]", 0.3};
    TExpressionVariable mY {"[[Y]]", 0.7};
    TExpressionVariable mA {"[[A]]", 2};
    TExpressionVariable mB {"[[B]]", 3};
    QList<TExpressionVariable*> mVariables {&mX, &mY, &mA, &mB};
};

void expectValue(const TExpressionNode& node, double expected, const QByteArray& text)
{
    if (expected == E)
        EXPECT_EQ(node.value(), E) << text.constData();
    else
        EXPECT_DOUBLE_EQ(node.value(), expected) << text.constData();
}
} // namespace

TEST_F(TExpressionTest, GrammarTable)
{
    for (const Case& c : kCases)
    {
        const TExpressionNode node(c.text, mVariables);
        EXPECT_EQ(node.hasErrorNode(), c.errorNode) << c.text;
        expectValue(node, c.value, c.text);
    }
}

TEST_F(TExpressionTest, ValuesAreReadAtEachEvaluation)
{
    const TExpressionNode node("[[A]] + [[B]]", mVariables);
    EXPECT_EQ(node.value(), 5);
    mA.value = 10;
    EXPECT_EQ(node.value(), 13);
    mB.value = E;
    EXPECT_EQ(node.value(), E);
    mB.value = 0.5;
    EXPECT_EQ(node.value(), 10.5);
}

TEST_F(TExpressionTest, ReferencesAreTakenWhole)
{
    // Stat names holding function words, digits, operators and spaces.
    TExpressionVariable singlets("[[SINGLETS.COUNT]]", 600);
    TExpressionVariable r1("[[R1.COUNT]]", 200);
    TExpressionVariable spaced("[[R1 MEAN]]", 7);
    TExpressionVariable well("[[B02:R1.MEAN]]", 4);
    TExpressionVariable words("[[LOG-EXP*2E3.ABS]]", 9);
    const QList<TExpressionVariable*> variables {&singlets, &r1, &spaced, &well, &words};
    const struct
    {
        const char* text;
        bool errorNode;
        double value;
    } cases[] = {
        {"[[SINGLETS.COUNT]]/[[R1.COUNT]]", false, 3},
        {"[[R1 MEAN]]", false, 7},
        {"[[R1 MEAN]] * 2", false, 14},
        {"[[R1MEAN]]", true, E},
        {"[[B02:R1.MEAN]] * [[R1 MEAN]]", false, 28},
        {"SQRT [[LOG-EXP*2E3.ABS]]", false, 3},
        {"[[SINGLETS.COUNT]][[R1.COUNT]]", false, 120000},
    };
    for (const auto& c : cases)
    {
        const TExpressionNode node(c.text, variables);
        EXPECT_EQ(node.hasErrorNode(), c.errorNode) << c.text;
        expectValue(node, c.value, c.text);
    }
}

TEST_F(TExpressionTest, LongestNameWins)
{
    TExpressionVariable shortName("[[R1]]", 2);
    TExpressionVariable longName("[[R1]]X", 5);
    const QList<TExpressionVariable*> variables {&shortName, &longName};
    EXPECT_EQ(TExpressionNode("[[R1]]X", variables).value(), 5);
    EXPECT_EQ(TExpressionNode("[[R1]]*3", variables).value(), 6);
}

TEST_F(TExpressionTest, LongNames)
{
    const QByteArray name = "[[" + QByteArray(1500, 'R') + QByteArray(".MEAN") + "]]";
    TExpressionVariable variable(name, 21);
    TExpressionVariable other("[[" + QByteArray(1500, 'R') + "]]", 1);
    const QList<TExpressionVariable*> variables {&other, &variable};
    const TExpressionNode node(name + " / 7 + " + "[[" + QByteArray(1500, 'R') + "]]", variables);
    EXPECT_FALSE(node.hasErrorNode());
    EXPECT_EQ(node.value(), 4);
}

TEST_F(TExpressionTest, UnicodeNames)
{
    // The statistics upper-case text and names with Qt and pass UTF-8.
    auto bytes = [](const QString& text) { return text.toUpper().toUtf8(); };
    TExpressionVariable micro(bytes(QStringLiteral("[[µ.mean]]")), 6);
    TExpressionVariable accented(bytes(QStringLiteral("[[CD4 é]]")), 5);
    const QList<TExpressionVariable*> variables {&micro, &accented};

    const TExpressionNode node(bytes(QStringLiteral("[[µ.Mean]] / [[cd4 é]]")), variables);
    EXPECT_FALSE(node.hasErrorNode());
    EXPECT_DOUBLE_EQ(node.value(), 1.2);

    // Letter case is only ASCII's: other bytes must be equal.
    const TExpressionNode lower(QStringLiteral("[[CD4 é]]").toUtf8(), variables);
    EXPECT_TRUE(lower.hasErrorNode());

    // A name's bytes >= 0x80 are never operators, digits or separators, whatever the locale says.
    TExpressionVariable latin("[[\xb5\xa0\xe9]]", 3);
    const TExpressionNode raw("[[\xb5\xa0\xe9]]*2", {&latin});
    EXPECT_FALSE(raw.hasErrorNode());
    EXPECT_EQ(raw.value(), 6);
    EXPECT_TRUE(TExpressionNode("\xb5*2", {&latin}).hasErrorNode());
}

TEST_F(TExpressionTest, DeepNestingIsAnErrorNode)
{
    const int depth = 100000;
    const struct
    {
        QByteArray text;
        const char* what;
    } deep[] = {
        {QByteArray("(1+").repeated(depth) + "1" + QByteArray(depth, ')'), "nested sums"},
        {"2*" + QByteArray("(2*").repeated(depth) + "1" + QByteArray(depth, ')'), "nested products"},
        {QByteArray("SIN(").repeated(depth) + "0" + QByteArray(depth, ')'), "nested functions"},
        {QByteArray("SIN ").repeated(depth) + "0", "functions without parentheses"},
        {QByteArray(depth, '-') + "1", "signs"},
        {QByteArray("-(").repeated(depth) + "1" + QByteArray(depth, ')'), "negated groups"},
        {QByteArray("ATAN((1,").repeated(depth) + "1" + QByteArray("))").repeated(depth), "lists"},
    };
    for (const auto& d : deep)
    {
        const TExpressionNode node(d.text, {});
        EXPECT_TRUE(node.hasErrorNode()) << d.what;
    }

    // Nesting a person writes still works.
    QByteArray nested = "1";
    for (int i = 0; i < 40; ++i)
        nested = "SQRT((" + nested + ")*1)";
    const TExpressionNode fine(nested, {});
    EXPECT_FALSE(fine.hasErrorNode());
    EXPECT_EQ(fine.value(), 1);
}

TEST_F(TExpressionTest, LongFlatTexts)
{
    const int terms = 20000;
    const struct
    {
        QByteArray text;
        double value;
    } cases[] = {
        // Groups around the whole text are removed without nesting.
        {QByteArray(terms, '(') + "7" + QByteArray(terms, ')'), 7},
        {"1" + QByteArray("+1").repeated(terms - 1), terms},
        {"0" + QByteArray("-[[A]]").repeated(terms), -2.0 * terms},
        {"1" + QByteArray("*1").repeated(terms), 1},
        {"1" + QByteArray("(1)").repeated(terms), 1},
        {"2" + QByteArray("^1").repeated(terms), 2},
        {"1" + QByteArray(",1").repeated(terms), 1},
        {"1" + QByteArray("E0").repeated(terms), 1},
        {"1" + QByteArray("#1").repeated(terms), 1},
        {QByteArray(terms, '1'), E}, // too large for a double
        {"0." + QByteArray(terms, '0') + "1", 0},
        {QByteArray(terms, '#') + "16", 4},
    };
    for (const auto& c : cases)
    {
        const TExpressionNode node(c.text, mVariables);
        EXPECT_FALSE(node.hasErrorNode()) << c.text.left(40).constData();
        expectValue(node, c.value, c.text.left(40));
    }
}

TEST_F(TExpressionTest, OverflowHasNoValue)
{
    // Results beyond the doubles, and variables holding no number, give the error value, never infinity.
    TExpressionVariable infinite("[[INF]]", std::numeric_limits<double>::infinity());
    TExpressionVariable missing("[[NAN]]", std::numeric_limits<double>::quiet_NaN());
    const QList<TExpressionVariable*> variables {&infinite, &missing, &mA};
    for (const char* text : {"EXP(1000)", "10^400", "9E150*1E160", "1E154E308", "[[INF]]", "[[NAN]]",
             "[[NAN]]+1", "-[[INF]]", "ABS([[NAN]])", "SIN([[NAN]])", "[[A]]^[[NAN]]"})
    {
        const TExpressionNode node(text, variables);
        EXPECT_FALSE(node.hasErrorNode()) << text;
        EXPECT_EQ(node.value(), E) << text;
    }
    EXPECT_EQ(TExpressionNode("[[NAN]]*0", variables).value(), 0);
}
