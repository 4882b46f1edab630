// Randomized definitions: generated expressions must compile to their meaning, and random or mutated
// text must be accepted or refused cleanly, never crash, and leave the gate consistent.
#include "GatingTestSupport.h"

#include "gating/CZarvoRectRegion.h"

#include <memory>
#include <random>
#include <string>

using namespace gating_test;

namespace
{
// A parent owns its children, so dropping the root frees the tree. Not fills left and leaves right
// null; a leaf has neither child.
struct Node
{
    // Make casts a draw from 1 to 3 straight to this type, so Leaf has to stay at 0 with the three
    // operators after it.
    enum Kind
    {
        Leaf,
        Not,
        And,
        Or
    } kind = Leaf;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    std::string text; // leaf spelling
};

struct Generator
{
    // The fixed seed makes a failing expression come up again on the next run with the same
    // standard library.
    std::mt19937 random{20240611u};
    int leaves = 0;
    int maxLeaves = 8;

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // Once the leaf budget is spent or depth 5 is reached, each slot still open becomes a leaf,
    // which ends the recursion. Otherwise one draw in four gives a leaf and the rest an operator.
    std::unique_ptr<Node> Make(int depth)
    {
        auto node = std::make_unique<Node>();
        const int choice = (depth > 4 || leaves >= maxLeaves) ? 0 : Pick(4);
        if (choice == 0 || leaves >= maxLeaves)
        {
            // The leaves mix region numbers, region names, the constant 1 and a number with a
            // leading zero. The bound in Pick(9) has to follow the length of this list.
            static const char* spellings[] = {"R0", "R1", "R2", "R3", "R4", "Live", "Dead", "1", "R00"};
            node->text = spellings[Pick(9)];
            ++leaves;
            return node;
        }
        node->kind = static_cast<Node::Kind>(choice);
        node->left = Make(depth + 1);
        if (node->kind != Node::Not)
            node->right = Make(depth + 1);
        return node;
    }

    // A higher value binds tighter. Not and Leaf share the top value, so neither needs parentheses
    // as an operand of AND or OR.
    static int Precedence(const Node& node)
    {
        switch (node.kind)
        {
        case Node::Or:
            return 1;
        case Node::And:
            return 2;
        default:
            return 3;
        }
    }

    // Prints with the fewest parentheses the precedence allows, sometimes with a few more, in the
    // written or the native spelling.
    std::string Print(const Node& node)
    {
        if (node.kind == Node::Leaf)
            return node.text;
        const auto wrap = [&](const Node& child, bool needed)
        {
            const std::string inner = Print(child);
            // Parentheses that are not needed are still added about one time in six, so that
            // redundant ones are parsed as well.
            if (!needed && Pick(6) != 0)
                return inner;
            return Pick(2) ? "(" + inner + ")" : "( " + inner + " )";
        };
        // NOT takes a leaf or another NOT bare, as in "NOT !R0", and needs parentheses around AND
        // and OR, which bind less tightly.
        if (node.kind == Node::Not)
            return (Pick(2) ? "NOT " : "!") + wrap(*node.left, node.left->kind == Node::And || node.left->kind == Node::Or);
        const int mine = Precedence(node);
        // A left operand of equal precedence stays bare because grouping runs to the left: (R0 OR
        // R1) OR R2 may print as "R0 OR R1 OR R2". An OR under an AND compares 1 < 2 and is
        // wrapped.
        const std::string left = wrap(*node.left, Precedence(*node.left) < mine);
        // The right operand of a left-grouping operator needs parentheses at equal precedence.
        const std::string right = wrap(*node.right, Precedence(*node.right) <= mine);
        // The symbols are printed without blanks because the gate refuses "R0 && R1" but accepts
        // "R0&&R1".
        if (node.kind == Node::And)
            return left + (Pick(2) ? " AND " : "&&") + right;
        return left + (Pick(2) ? " OR " : "||") + right;
    }
};

// Leaves are numbered left to right like the gate's operands; bit k of p is leaf k.
bool evaluateTree(const Node& node, unsigned p, int& leaf)
{
    switch (node.kind)
    {
    case Node::Leaf:
        return (p >> leaf++) & 1u;
    case Node::Not:
        return !evaluateTree(*node.left, p, leaf);
    case Node::And:
    {
        // Both sides are evaluated before they are combined, since a short circuit would skip
        // leaves and shift the numbering. In (R0 AND R1) OR R2 with p = 4, skipping R1 would make
        // R2 read bit 1 instead of bit 2.
        const bool a = evaluateTree(*node.left, p, leaf);
        const bool b = evaluateTree(*node.right, p, leaf);
        return a && b;
    }
    case Node::Or:
    {
        const bool a = evaluateTree(*node.left, p, leaf);
        const bool b = evaluateTree(*node.right, p, leaf);
        return a || b;
    }
    }
    return false;
}

// One gate serves a whole test, so each definition meets the state that the one before it left
// behind.
struct GateFuzzTest : GatingFixture
{
    CZarvoGate gate;

    void SetUp() override
    {
        GatingFixture::SetUp();
        // The order of the names decides the slots, so R0 is Live and R4 is Small;
        // ExpectConsistent relies on there being five.
        for (const char* name : {"Live", "Dead", "Big", "Mid", "Small"})
        {
            auto* region = new CZarvoRectRegion;
            region->SetEngineAndParameters(&engine, "FSC", "SSC");
            region->SetName(name);
            ASSERT_EQ(engine.AddRegion(region), 0);
        }
        // A gate without an engine refuses definitions, so this comes before the first
        // SetDefinition.
        gate.SetEngine(&engine);
    }

    struct Snapshot
    {
        QString definition;
        QString postfix;
        std::vector<int> operands; // not a QList: its comparison hands memcmp null for empty lists
        std::vector<quint8> table;
        bool operator==(const Snapshot&) const = default;
    };

    Snapshot Take()
    {
        Snapshot snapshot;
        gate.GetDefinition(snapshot.definition);
        snapshot.postfix = gate.GetPostfix();
        snapshot.operands.assign(gate.GetOperands().begin(), gate.GetOperands().end());
        snapshot.table = gate.GetTruthTable();
        return snapshot;
    }

    // The gate's invariants after any SetDefinition: a text refused before parsing changes nothing,
    // one refused by the parser leaves the gate empty.
    void ExpectConsistent(int result, const QString& text, const Snapshot& before)
    {
        if (result != 0 && (text.contains("111") || text.size() > CZarvoGate::kMaxDefinitionLength))
        {
            ASSERT_TRUE(Take() == before) << text.toStdString();
            return;
        }
        QString stored;
        gate.GetDefinition(stored);
        const int operands = static_cast<int>(gate.GetOperands().size());
        ASSERT_LE(operands, CZarvoGate::kMaxOperands) << text.toStdString();
        // The postfix holds one R for each operand, as in "RR!&R|" with three, so the two counts
        // have to agree.
        ASSERT_EQ(gate.GetPostfix().count(QLatin1Char('R')), operands) << text.toStdString();
        // A table goes with an accepted text, which is stored as it was given. An accepted
        // constant such as TRUE has no table and passes through both branches unchecked.
        if (gate.HasTruthTable())
        {
            ASSERT_EQ(result, 0);
            ASSERT_EQ(gate.GetTruthTable().size(), std::size_t(1) << operands);
            ASSERT_EQ(stored, text);
        }
        else if (result != 0)
        {
            ASSERT_TRUE(operands == 0 && gate.GetPostfix().isEmpty()) << text.toStdString();
        }
        for (int r : gate.GetOperands())
            ASSERT_TRUE((r >= 0 && r < 5) || r == CZarvoGate::kTrueOperand) << text.toStdString();
    }
};
} // namespace

TEST_F(GateFuzzTest, GeneratedExpressionsCompileToTheirMeaning)
{
    Generator generator;
    for (int n = 0; n < 2000; ++n)
    {
        generator.leaves = 0;
        // Every fiftieth round draws a budget of up to 20 leaves, the others up to 8, because the
        // table doubles with each operand.
        generator.maxLeaves = 1 + generator.Pick(n % 50 == 0 ? 20 : 8);
        const std::unique_ptr<Node> tree = generator.Make(0);
        const std::string text = generator.Print(*tree);
        ASSERT_EQ(gate.SetDefinition(QString::fromStdString(text)), 0) << text;
        const int operands = static_cast<int>(gate.GetOperands().size());
        // A region that occurs twice counts as two operands, so the number of leaves is the number
        // of operands.
        ASSERT_EQ(operands, generator.leaves) << text;
        const std::vector<quint8>& table = gate.GetTruthTable();
        const unsigned entries = 1u << operands;
        // Tables of more than 4096 entries are sampled: 2^13 entries give a step of 2 and 2^20 a
        // step of 256, which is 4096 checks either way.
        const unsigned step = entries > 4096 ? entries / 4093 : 1;
        for (unsigned p = 0; p < entries; p += step)
        {
            int leaf = 0;
            ASSERT_EQ(table[p] != 0, evaluateTree(*tree, p, leaf)) << text << " p=" << p;
        }
    }
}

TEST_F(GateFuzzTest, RandomAndMutatedTextIsRefusedCleanly)
{
    std::mt19937 random(99u);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    static const char* seeds[] = {"R0 AND R1", "( R0 OR R1 ) AND NOT R2", "Live&&!Dead||R4", "NOT (R3)",
                                  "R0 AND 1",  "TRUE",                    "R2||R3&&R4"};
    // Mostly characters that definitions are made of, so that some edits still give valid text,
    // plus a few foreign ones such as a tab and a non-ASCII letter.
    static const QString alphabet = QStringLiteral("R0123456789 ()!&|ANDORTNLiveDad1\t_-/\xe9");
    int accepted = 0;
    for (int n = 0; n < 4000; ++n)
    {
        QString text;
        // Mode 0 builds random text, mode 3 long and deep text, and modes 1 and 2 both mutate a
        // seed, so about half the rounds are mutations.
        const int mode = pick(4);
        if (mode == 0)
        {
            const int length = pick(40);
            for (int i = 0; i < length; ++i)
                text += alphabet.at(pick(static_cast<int>(alphabet.size())));
        }
        else if (mode == 3)
        {
            // Long and deep: nested parentheses, long operand chains, long tokens.
            const int depth = pick(600);
            text = QString(depth, QLatin1Char('(')) + "R0" + QString(depth, QLatin1Char(')'));
            for (int i = pick(30); i > 0; --i)
                text += pick(2) ? " OR R1" : QString(" AND ") + QString(pick(300) + 2, QLatin1Char('x'));
        }
        else
        {
            text = seeds[pick(7)];
            for (int edits = 1 + pick(4); edits > 0; --edits)
            {
                // The position may be one past the end, where an insertion appends while removal
                // and replacement do nothing.
                const int at = text.isEmpty() ? 0 : pick(static_cast<int>(text.size()) + 1);
                const QChar c = alphabet.at(pick(static_cast<int>(alphabet.size())));
                switch (pick(3))
                {
                case 0:
                    text.insert(at, c);
                    break;
                case 1:
                    if (at < text.size())
                        text.remove(at, 1);
                    break;
                default:
                    if (at < text.size())
                        text[at] = c;
                    break;
                }
            }
        }
        const Snapshot before = Take();
        const int result = gate.SetDefinition(text);
        ASSERT_TRUE(result == 0 || result == 1);
        accepted += result == 0;
        ExpectConsistent(result, text, before);
        // A fatal assertion in ExpectConsistent returns from that helper alone, so the loop has to
        // stop itself.
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(accepted, 100); // the mutations also exercise the accepting paths
}
