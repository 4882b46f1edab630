/*
 * Fixed definitions are compiled by a gate and compared with the postfix, operands and truth table
 * they should give, and a free function that renumbers region tokens in a text is checked by
 * itself. SetDefinition returns 0 for an accepted text and 1 for a refused one. Acceptance turns
 * the text into a postfix string, a list of region slots and, unless it is a constant, a table
 * with one entry per combination of operand values. Evaluate then answers for an event from the
 * region bits in the repository, so the evaluation test writes those bits first. The gate needs
 * its engine before any definition, and its regions before a definition refers to them.
 */
#include "GatingTestSupport.h"

#include "gating/CZarvoRectRegion.h"

using namespace gating_test;

namespace
{
// Five regions in slots 0 to 4: Live, Dead, Big, A, Small.
struct GateCompileTest : GatingFixture
{
    CZarvoGate gate;

    void SetUp() override
    {
        GatingFixture::SetUp();
        for (const char* name : {"Live", "Dead", "Big", "A", "Small"})
        {
            auto* region = new CZarvoRectRegion;
            region->SetEngineAndParameters(&engine, "FSC", "SSC");
            region->SetName(name);
            ASSERT_EQ(engine.AddRegion(region), 0);
        }
        gate.SetEngine(&engine);
    }
};

// In the postfix each operand is an R and its slot stands at the same position in operands, with
// 111 for the constant 1. For texts containing 111 the loop checks nothing but the return value,
// so their last two fields are not compared.
struct CompileCase
{
    const char* definition;
    bool accepted;
    const char* postfix;
    std::vector<int> operands;
};

// Compared as a standard vector: Qt's list comparison hands memcmp a null pointer for empty lists.
std::vector<int> operandsOf(const CZarvoGate& gate)
{
    return {gate.GetOperands().begin(), gate.GetOperands().end()};
}
} // namespace

TEST_F(GateCompileTest, DefinitionsCompileToPostfixAndOperands)
{
    // NOT binds tighter than AND, and AND tighter than OR, so "R0 AND NOT R1 OR R2" gives
    // "RR!&R|". Word operators need blanks around them and the symbols take none. Equal operators
    // group to the left: "R0 OR R1 OR R2" gives "RR|R|", not "RRR||".
    const CompileCase cases[] = {
        {"R0 AND R1", true, "RR&", {0, 1}},
        {"R0 AND NOT R1 OR R2", true, "RR!&R|", {0, 1, 2}},
        {"R0 OR R1 AND R2", true, "RRR&|", {0, 1, 2}},
        {"( R0 OR R1 ) AND R2", true, "RR|R&", {0, 1, 2}},
        {"R0 && R1", false, "", {}},
        {"R0&&R1", true, "RR&", {0, 1}},
        {"R0||!R1", true, "RR!|", {0, 1}},
        {"NOT (R0)", true, "R!", {0}},
        {"NOT(R0)", false, "", {}},
        {"NOT NOT R0", true, "R!!", {0}},
        {"R0 AND 1", true, "RR&", {0, 111}},
        {"1", true, "R", {111}},
        {"R111", false, "R", {111}},
        {"R1110", false, "R", {111}},
        {"R0 and R1", false, "", {}},
        {"A", false, "", {}},
        {"Live AND Small", true, "RR&", {0, 4}},
        {"R5", false, "", {}},
        {"R0 OR NOT R0", true, "RR!|", {0, 0}},
        {"(R0)R1", false, "", {}},
        {"(R0", false, "", {}},
        {"R0)", false, "", {}},
        {"", false, "", {}},
        {"R0 AND", false, "", {}},
        {"R0 OR R1 OR R2", true, "RR|R|", {0, 1, 2}},
        {"R0 AND R1 AND R2", true, "RR&R&", {0, 1, 2}},
        {"true", false, "", {}},
        {"R99999999999", false, "", {}},
        {"R00", true, "R", {0}},
        {"Ünicode", false, "", {}},
    };
    for (const CompileCase& c : cases)
    {
        EXPECT_EQ(gate.SetDefinition(c.definition), c.accepted ? 0 : 1) << c.definition;
        if (QString(c.definition).contains("111"))
            continue; // refused before parsing: the gate keeps what it had
        EXPECT_EQ(gate.GetPostfix(), c.postfix) << c.definition;
        EXPECT_EQ(operandsOf(gate), c.operands) << c.definition;
        EXPECT_EQ(gate.HasTruthTable(), c.accepted) << c.definition;
        if (c.accepted)
        {
            EXPECT_EQ(gate.GetTruthTable().size(), std::size_t(1) << c.operands.size()) << c.definition;
        }
        QString stored;
        gate.GetDefinition(stored);
        // A text the parser refuses is not kept: the stored definition becomes empty.
        EXPECT_EQ(stored, c.accepted ? QString(c.definition) : QString()) << c.definition;
    }
}

TEST_F(GateCompileTest, TruthTablesFollowPrecedence)
{
    ASSERT_EQ(gate.SetDefinition("R0 AND NOT R1 OR R2"), 0);
    const std::vector<quint8>& table = gate.GetTruthTable();
    for (unsigned p = 0; p < 8; ++p)
    {
        // Bit k of the table index is the value of operand k, so p = 5 means R0 and R2 are true
        // and R1 is false.
        const bool r0 = p & 1, r1 = p & 2, r2 = p & 4;
        EXPECT_EQ(table[p] != 0, (r0 && !r1) || r2) << p;
    }
    ASSERT_EQ(gate.SetDefinition("R0 OR NOT R0"), 0);
    // Both operands are R0 but have a bit each, which gives four entries. At index 2 the first is
    // false and the second true, so false OR NOT true gives the single 0.
    EXPECT_EQ(gate.GetTruthTable(), (std::vector<quint8>{1, 1, 0, 1}));
}

TEST_F(GateCompileTest, ConstantsNeedNoTable)
{
    AddEvent(1, 1);
    // Blanks around the constant are accepted.
    ASSERT_EQ(gate.SetDefinition(" TRUE "), 0);
    EXPECT_FALSE(gate.HasTruthTable());
    EXPECT_TRUE(gate.Evaluate(0));
    EXPECT_TRUE(gate.Evaluate(12345)); // the constant does not depend on the event
    ASSERT_EQ(gate.SetDefinition("FALSE"), 0);
    EXPECT_FALSE(gate.Evaluate(0));
    EXPECT_EQ(gate.SetDefinition("garbage!"), 1);
    EXPECT_FALSE(gate.Evaluate(0));
}

TEST_F(GateCompileTest, RefusalsBeforeParsingLeaveTheGateUnchanged)
{
    ASSERT_EQ(gate.SetDefinition("R0 AND R1"), 0);
    EXPECT_EQ(gate.SetDefinition("R0 AND R111"), 1);
    // One character over the limit, and without "111" in it, so the length alone is the ground for
    // refusal.
    EXPECT_EQ(gate.SetDefinition(QString(CZarvoGate::kMaxDefinitionLength + 1, QLatin1Char('R'))), 1);
    QString stored;
    gate.GetDefinition(stored);
    EXPECT_EQ(stored, "R0 AND R1");
    EXPECT_EQ(gate.GetPostfix(), "RR&");

    CZarvoGate detached;
    EXPECT_EQ(detached.SetDefinition("R0"), 1);
    EXPECT_EQ(detached.GetDefinition(stored), 1);
    EXPECT_EQ(detached.SetEngine(nullptr), 1);
    EXPECT_EQ(detached.SetName("R3"), 1);
}

// Definitions come from files: the table has 2^n entries, so the operand count is capped.
TEST_F(GateCompileTest, OperandCountIsCappedAtTwenty)
{
    // The loop runs to kMaxOperands while the checks below say 20, so changing the limit means
    // changing this test too.
    QString twenty = "R0";
    for (int i = 1; i < CZarvoGate::kMaxOperands; ++i)
        twenty += QString(" OR R%1").arg(i % 5);
    ASSERT_EQ(gate.SetDefinition(twenty), 0);
    EXPECT_EQ(gate.GetOperands().size(), 20);
    ASSERT_EQ(gate.GetTruthTable().size(), std::size_t(1) << 20);
    EXPECT_EQ(gate.GetTruthTable()[0], 0);
    // Index 2^19 sets the twentieth operand alone, which is enough for a chain of ORs.
    EXPECT_EQ(gate.GetTruthTable()[1u << 19], 1);
    EXPECT_EQ(gate.GetTruthTable()[(1u << 20) - 1], 1);
    // The 21st operand is refused by the parser, so the gate ends up empty instead of keeping the
    // previous definition.
    EXPECT_EQ(gate.SetDefinition(twenty + " OR R1"), 1);
    EXPECT_TRUE(gate.GetOperands().isEmpty());
    EXPECT_FALSE(gate.HasTruthTable());
}

TEST_F(GateCompileTest, EvaluationReadsTheStoredRegionBits)
{
    for (int e = 0; e < 4; ++e)
        AddEvent(0, 0);
    // Region bits as the engine would have left them: event e has bit 0 = e & 1, bit 2 = e & 2.
    for (int e = 0; e < 4; ++e)
    {
        repository.SetRegionCondition(e, 0, e & 1);
        repository.SetRegionCondition(e, 2, e & 2);
    }
    // Live is bit 0 and Big is bit 2. Event 1 has Live alone and passes, event 3 has both and
    // fails, and events 0 and 2 lack Live.
    ASSERT_EQ(gate.SetDefinition("Live AND NOT Big"), 0);
    EXPECT_FALSE(gate.Evaluate(0));
    EXPECT_TRUE(gate.Evaluate(1));
    EXPECT_FALSE(gate.Evaluate(2));
    EXPECT_FALSE(gate.Evaluate(3));
    EXPECT_FALSE(gate.Evaluate(4)); // not stored: no bits
    ASSERT_EQ(gate.SetDefinition("R0 OR 1"), 0);
    EXPECT_TRUE(gate.Evaluate(0));
}

struct RenumberCase
{
    const char* before;
    bool up;
    const char* after;
};

// A token is R with its digits, not joined to other letters: CR5 and R5a stay as they are while
// the R5 beside them moves. R12 moves as one number to R11. A number too large to convert is left
// alone, and nothing stops at zero, so R0 moved down reads "R-1".
TEST(RenumberGateRegions, RewritesOnlyWholeRegionTokens)
{
    const RenumberCase cases[] = {
        {"R1 AND R12", false, "R0 AND R11"},
        {"R0", true, "R1"},
        {"CR5 AND R5", true, "CR5 AND R6"},
        {"R5a OR (R2)", true, "R5a OR (R3)"},
        {"NOT R3&&R4||!R7", false, "NOT R2&&R3||!R6"},
        {"R0 AND 1", false, "R-1 AND 1"},
        {"R99999999999 OR R1", true, "R99999999999 OR R2"},
        {"Live", true, "Live"},
        {"", true, ""},
    };
    for (const RenumberCase& c : cases)
    {
        QString text = c.before;
        RenumberGateRegions(text, c.up);
        EXPECT_EQ(text, c.after) << c.before;
    }
}
