// Gate definitions compiled into the lookup table: the grammar's edge cases, a comparison with a direct
// evaluation of generated definitions, and random text that must neither crash nor hang.
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TGateParser.h"
#include "regions/TRectRegion.h"
#include "regions/TRegionManager.h"
#include "support/TTraceRecorder.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Reads one slot's bit out of a combination k, in which bit n stands for the region in slot n:
// bitOf(0x20, 5) is true. The slot must not be negative, as such a shift is undefined.
bool bitOf(quint32 k, int slot)
{
    return (k >> slot) & 1u;
}

TRegion* addRegion(TGateManager& manager, const QString& name, int slot)
{
    auto* region = new TRectRegion;
    region->setName(name);
    return manager.regionManager()->setRegion(region, slot);
}

// The combinations a table is checked at: every pattern of the low byte, chosen higher bits, and a seeded
// spread over the rest.
std::vector<quint32> sampleCombinations(quint32 seed, int spread)
{
    std::vector<quint32> ks;
    for (quint32 k = 0; k < 256; ++k)
        ks.push_back(k);
    for (int slot = 8; slot < 24; ++slot)
    {
        ks.push_back(1u << slot);
        // 0x1F adds slots 0 to 4, so a definition that joins a high slot with a low one meets both
        // outcomes: R9 AND R1, slots 20 and 0, is false for the bare bit and true here.
        ks.push_back((1u << slot) | 0x1Fu);
    }
    ks.push_back(0xFFFFFFu);
    std::mt19937 random(seed);
    // The mask keeps k within the 24 region slots. Definitions that need two high slots depend on
    // these draws: R9 AND a.b-c/d AND NOT R2 is false at every fixed combination, 0xFFFFFF
    // included, because R2 is set there.
    for (int i = 0; i < spread; ++i)
        ks.push_back(random() & 0xFFFFFFu);
    return ks;
}

QString repeated(const QString& text, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

// R1 AND (R1 AND (... R1)) with this many nested right operands.
QString nestedConjunction(int nested)
{
    // Two levels give R1 AND (R1 AND (R1)): one operand more than levels, and all of them wait on
    // the evaluation stack before the first AND can run.
    return repeated(QStringLiteral("R1 AND ("), nested) + QStringLiteral("R1") + repeated(QStringLiteral(")"), nested);
}
} // namespace

TEST(GateParser, DefinitionsGiveTheirTables)
{
    TGateManager manager;
    const QString longName = repeated(QStringLiteral("Lang_"), 300) + QStringLiteral("end");
    addRegion(manager, QStringLiteral("R1"), 0);
    addRegion(manager, QStringLiteral("R2"), 1);
    addRegion(manager, QStringLiteral("R3"), 2);
    addRegion(manager, QStringLiteral("ORANGE"), 3);
    addRegion(manager, QString::fromUtf8("µ"), 4);
    addRegion(manager, longName, 7);
    addRegion(manager, QStringLiteral("R9"), 20);
    addRegion(manager, QStringLiteral("a.b-c/d"), 23);
    TGate* gate = manager.gate(0);
    gate->setName(QStringLiteral("G"));
    // An unnamed gate is never examined, whatever its definition.
    manager.gate(1)->setDefinition(QStringLiteral("(("));

    // Expected when the bracket count does not end at zero. The text ) R1 ( does end at zero, so
    // it gets past that check and is refused by the grammar with the next message.
    const QString unbalanced = QStringLiteral("Gate G has unbalanced parentheses, it will be treated as always false.");
    const QString definitionError = QStringLiteral("Gate G has a definition error, it will be treated as always false.");
    // Nesting 127 leaves 128 operands waiting and still compiles; 128 leaves 129 and gives this.
    // Plain brackets add no operand, which is why 4000 of them around R1 pass.
    const QString overflow = QStringLiteral("*** ERROR - TGateParser::computeGate() stack overflow");
    using Predicate = std::function<bool(quint32)>;
    // Serves refused definitions and also valid ones that hold nowhere: R1 AND Rx parses, but a
    // name without region reads as false. For the same reason NOT Rx is true everywhere.
    const Predicate never = [](quint32) { return false; };
    const Predicate r1 = [](quint32 k) { return bitOf(k, 0); };
    struct Case
    {
        QString definition;
        Predicate passes;
        QString trace;
    };
    // AND and OR have equal rank and group from the left, while NOT binds tighter: R1 OR R2 AND R3
    // means (R1 OR R2) AND R3, so k = 1 gives 0 where the usual precedence would give 1. Keywords
    // count only in capitals and as whole words, so NOTE and ORANGE are names, and R1AND R2 is two
    // names without an operator. Tabs, newlines and control character 1 separate words like
    // spaces. The 9000 NOTs are an even number and cancel out.
    const Case cases[] = {
        {"R1", r1, {}},
        {"NOT R1", [](quint32 k) { return !bitOf(k, 0); }, {}},
        {"NOT NOT R1", r1, {}},
        {"R1 OR R2 AND R3", [](quint32 k) { return (bitOf(k, 0) || bitOf(k, 1)) && bitOf(k, 2); }, {}},
        {"R1 AND R2 OR R3", [](quint32 k) { return (bitOf(k, 0) && bitOf(k, 1)) || bitOf(k, 2); }, {}},
        {"NOT R1 AND R2", [](quint32 k) { return !bitOf(k, 0) && bitOf(k, 1); }, {}},
        {"R1 AND NOT R2 OR R3", [](quint32 k) { return (bitOf(k, 0) && !bitOf(k, 1)) || bitOf(k, 2); }, {}},
        {"R1 OR (R2 AND R3)", [](quint32 k) { return bitOf(k, 0) || (bitOf(k, 1) && bitOf(k, 2)); }, {}},
        {"NOT(R1)OR(R2)", [](quint32 k) { return !bitOf(k, 0) || bitOf(k, 1); }, {}},
        {"NOT (R1 OR R2)", [](quint32 k) { return !bitOf(k, 0) && !bitOf(k, 1); }, {}},
        {"r1", never, {}},
        {"R1 AND Rx", never, {}},
        {"R1 OR Rx", r1, {}},
        {"NOT Rx", [](quint32) { return true; }, {}},
        {"(R1", never, unbalanced},
        {"R1)", never, unbalanced},
        {") R1 (", never, definitionError},
        {"R1 R2", never, definitionError},
        {"R1 AND", never, definitionError},
        {"AND R1", never, definitionError},
        {"R1 ()", never, definitionError},
        {"()", never, definitionError},
        {"R1AND R2", never, definitionError},
        {"R1 and R2", never, definitionError},
        {"ORANGE", [](quint32 k) { return bitOf(k, 3); }, {}},
        {"NOTE", never, {}},
        {"NOT ORANGE OR R1", [](quint32 k) { return !bitOf(k, 3) || bitOf(k, 0); }, {}},
        {QString::fromUtf8("µ AND R1"), [](quint32 k) { return bitOf(k, 4) && bitOf(k, 0); }, {}},
        {QString::fromUtf8("\tµ\nOR\x01 R9 "), [](quint32 k) { return bitOf(k, 4) || bitOf(k, 20); }, {}},
        {longName, [](quint32 k) { return bitOf(k, 7); }, {}},
        {longName + QStringLiteral("x"), never, {}},
        {"R9 AND R1", [](quint32 k) { return bitOf(k, 20) && bitOf(k, 0); }, {}},
        {"R9 AND a.b-c/d AND NOT R2",
         [](quint32 k) { return bitOf(k, 20) && bitOf(k, 23) && !bitOf(k, 1); }, {}},
        {"a.b-c/d OR NOT R9", [](quint32 k) { return bitOf(k, 23) || !bitOf(k, 20); }, {}},
        {nestedConjunction(127), r1, {}},
        {nestedConjunction(128), never, overflow},
        {repeated("(", 4000) + "R1" + repeated(")", 4000), r1, {}},
        {repeated("(", 20000) + "R1" + repeated(")", 20000), never, definitionError},
        {repeated("NOT ", 9000) + "R1", r1, {}},
        {repeated("NOT ", 20001) + "R1", never, definitionError},
        {"", never, QStringLiteral("Gate G has no definition, it will be treated as always false.")},
    };
    const std::vector<quint32> ks = sampleCombinations(23, 3000);
    for (const Case& c : cases)
    {
        // The recorder has to exist before setDefinition, because the gate is compiled within that
        // call: the trace is checked before the table is asked for.
        TTraceRecorder trace;
        gate->setDefinition(c.definition);
        const QString what = c.definition.left(60);
        if (c.trace.isEmpty())
            EXPECT_TRUE(trace.lines.isEmpty()) << qPrintable(what) << qPrintable(trace.lines.join('\n'));
        else
            EXPECT_EQ(trace.lines, QStringList {c.trace}) << qPrintable(what);
        const quint32* table = manager.lookupTable();
        for (quint32 k : ks)
        {
            const quint32 expected = c.passes(k) ? 1u : 0u;
            ASSERT_EQ(table[k], expected) << qPrintable(what) << " at " << k;
        }
        EXPECT_EQ(gate->definition(), c.definition);
    }
}

TEST(GateParser, RulesEmitReversePolishNotation)
{
    TGateManager manager;
    TRegion* r1 = addRegion(manager, QStringLiteral("R1"), 0);
    TRegion* r2 = addRegion(manager, QStringLiteral("R2"), 5);
    TRegion* r3 = addRegion(manager, QStringLiteral("R3"), 23);
    TGateParser parser(&manager);
    // Starts off zero to show that tokenize sets the depth and does not add to what it finds.
    int depth = 7;
    parser.tokenize(QStringLiteral("R1 AND NOT R2 OR R3"), depth);
    EXPECT_EQ(depth, 0);
    // The kinds are 1 for a name, 4 for AND, 5 for OR, 6 for NOT and 7 for the end. The region
    // list runs parallel to them, with null for the operators and the end.
    EXPECT_EQ(parser.tokenKinds(), (QVector<int> {1, 4, 6, 1, 5, 1, 7}));
    EXPECT_EQ(parser.tokenRegions(), (QVector<TRegion*> {r1, nullptr, nullptr, r2, nullptr, r3, nullptr}));
    std::vector<QString> reports;
    EXPECT_EQ(parser.parse([&](const QString& text) { reports.push_back(text); }), 0);
    EXPECT_TRUE(reports.empty());
    // An operand takes two words, 1 and the mask of its slot (slot 5 gives 32); an operator takes
    // one: 2 for AND, 3 for OR, 4 for NOT. These codes differ from the token kinds, where 4 is
    // AND. The sequence reads R1, R2, NOT, AND, R3, OR.
    EXPECT_EQ(parser.rpn(), (QVector<quint32> {1, 1, 1, 32, 4, 2, 1, 1u << 23, 3}));

    parser.tokenize(QStringLiteral("((R1) Rx"), depth);
    EXPECT_EQ(depth, 1);
    parser.tokenize(QStringLiteral("R1 R2"), depth);
    // parse goes on from the current position, so a parser that has been used is rewound to the
    // first token.
    parser.setPosition(0);
    EXPECT_EQ(parser.parse([&](const QString& text) { reports.push_back(text); }), 1);
    EXPECT_EQ(reports, std::vector<QString> {QStringLiteral("syntax error")});
    parser.tokenize(repeated(QStringLiteral("("), 12000), depth);
    parser.setPosition(0);
    reports.clear();
    EXPECT_EQ(parser.parse([&](const QString& text) { reports.push_back(text); }), 1);
    EXPECT_EQ(reports, std::vector<QString> {QStringLiteral("yacc stack overflow")});

    TTraceRecorder trace;
    parser.pushRPN(TGateParser::kOpen, 0);
    EXPECT_EQ(trace.lines, QStringList {QStringLiteral("*** ERROR - TGateParser::pushRPN()")});
    // Malformed RPN, as no parse emits it, is caught once per gate.
    const struct
    {
        // {1} is an operand without its mask, {2} an AND with nothing to join, {1, 1, 4, 3}
        // negates one operand and then asks OR for two, {} leaves no result, and 9 is no known
        // code.
        QVector<quint32> rpn;
        const char* error;
    } broken[] = {{{1}, "operand error"}, {{2}, "stack underflow"}, {{1, 1, 4, 3}, "stack underflow"},
                  {{}, "stack underflow"}, {{9}, "operand error"}};
    for (const auto& b : broken)
    {
        trace.lines.clear();
        parser.setRpn(b.rpn);
        EXPECT_FALSE(parser.computeGate(1));
        EXPECT_EQ(trace.lines, QStringList {QStringLiteral("*** ERROR - TGateParser::computeGate() ") + b.error});
    }
    parser.clearPlans();
}

namespace
{
// A random definition as a tree, evaluated directly.
struct Node
{
    enum Kind
    {
        kName,
        kAnd,
        kOr,
        kNot
    } kind = kName;
    int slot = -1; // -1: a name without region
    QString name;
    // NOT uses left alone, AND and OR use both, and a name has neither; eval and text dereference
    // them by that rule.
    std::unique_ptr<Node> left, right;
    bool parenthesised = false;

    bool eval(quint32 k) const
    {
        switch (kind)
        {
        case kName:
            // The slot test comes first because -1 must not reach the shift. A missing name is
            // false, as in the compiled table.
            return slot >= 0 && bitOf(k, slot);
        case kAnd:
            return left->eval(k) && right->eval(k);
        case kOr:
            return left->eval(k) || right->eval(k);
        case kNot:
            return !left->eval(k);
        }
        return false;
    }
    // AND and OR chain from the left without parentheses; a binary right operand or a binary operand of
    // NOT needs them.
    QString text(std::mt19937& random) const
    {
        const QString space = random() % 4 == 0 ? QStringLiteral("  ") : QStringLiteral(" ");
        QString out;
        switch (kind)
        {
        case kName:
            out = name;
            break;
        case kAnd:
        case kOr:
            // The left side is written bare because the grammar groups from the left: an AND over
            // (a OR b) and c comes out as a OR b AND c, which parses back to the same tree.
            out = left->text(random) + space + (kind == kAnd ? "AND" : "OR") + space +
                  wrapped(*right, random);
            break;
        case kNot:
            out = QStringLiteral("NOT") + space + wrapped(*left, random);
            break;
        }
        return parenthesised ? QStringLiteral("(") + out + QStringLiteral(")") : out;
    }
    static QString wrapped(const Node& node, std::mt19937& random)
    {
        const QString inner = node.text(random);
        const bool binary = (node.kind == kAnd || node.kind == kOr) && !node.parenthesised;
        return binary ? QStringLiteral("(") + inner + QStringLiteral(")") : inner;
    }
};

struct Generator
{
    std::mt19937 random;
    std::vector<std::pair<QString, int>> names; // name, slot (-1 unknown)

    // Grows a tree no deeper than the argument: at zero only a name can be chosen. Otherwise the
    // ten picks split into three for a name, two for NOT, three for AND and two for OR. Depth 5
    // allows up to 32 names. The names list must not be empty, since its size is the divisor of
    // the pick.
    std::unique_ptr<Node> make(int depth)
    {
        auto node = std::make_unique<Node>();
        const unsigned pick = random() % 10;
        if (depth <= 0 || pick < 3)
        {
            const auto& [name, slot] = names[random() % names.size()];
            node->name = name;
            node->slot = slot;
        }
        else if (pick < 5)
        {
            node->kind = Node::kNot;
            node->left = make(depth - 1);
        }
        else
        {
            node->kind = pick < 8 ? Node::kAnd : Node::kOr;
            node->left = make(depth - 1);
            node->right = make(depth - 1);
        }
        node->parenthesised = random() % 6 == 0;
        return node;
    }
};

QString randomName(std::mt19937& random, int serial)
{
    // Some pieces start like keywords, some lie outside ASCII, and one looks like a QString
    // placeholder. None holds a space or a bracket, so a joined name stays one token.
    static const QStringList pieces = {"R", "ORx", "NOTE", "ANDy", "µ", "é", "Ω", "_", ".", "-", "#", "+",
                                       "CD4", "π", "%1", "x", "𝔸"};
    QString name;
    const int n = 1 + int(random() % 4);
    for (int i = 0; i < n; ++i)
        name += pieces[int(random() % pieces.size())];
    // The closing number keeps a round's names distinct and keeps a name from being a bare
    // keyword.
    return name + QString::number(serial);
}
} // namespace

// Generated definitions over random regions, in random gate freeSlots, against their direct evaluation.
TEST(GateParser, TableAgreesWithDirectEvaluation)
{
    Generator generator {std::mt19937(2323), {}};
    for (int round = 0; round < 6; ++round)
    {
        TGateManager manager;
        generator.names.clear();
        std::vector<int> freeSlots(24);
        for (int i = 0; i < 24; ++i)
            freeSlots[size_t(i)] = i;
        std::shuffle(freeSlots.begin(), freeSlots.end(), generator.random);
        const int regionCount = 1 + int(generator.random() % 12);
        for (int i = 0; i < regionCount; ++i)
        {
            const QString name = randomName(generator.random, i);
            addRegion(manager, name, freeSlots[size_t(i)]);
            generator.names.emplace_back(name, freeSlots[size_t(i)]);
        }
        generator.names.emplace_back(QStringLiteral("Missing"), -1);
        // Few gates take the bit-by-bit path, many the transpose.
        const int gateCount = round % 2 == 0 ? 1 + int(generator.random() % 4) : 5 + int(generator.random() % 28);
        std::vector<std::pair<int, std::unique_ptr<Node>>> gates;
        for (int g = 0; g < gateCount; ++g)
        {
            const int slot = int(generator.random() % 32);
            auto tree = generator.make(1 + int(generator.random() % 5));
            TGate* gate = manager.gate(slot);
            {
                // With signals blocked neither setter sets off a rebuild, and the explicit call
                // after the loop compiles all gates at once.
                const QSignalBlocker blocker(gate);
                gate->setDefinition(tree->text(generator.random));
                gate->setName(QStringLiteral("G%1").arg(slot));
            }
            // A slot drawn twice keeps only its latest definition, so the older tree must not
            // count in the expected value.
            std::erase_if(gates, [&](const auto& entry) { return entry.first == slot; });
            gates.emplace_back(slot, std::move(tree));
        }
        TTraceRecorder trace;
        manager.rebuildLookupTable();
        EXPECT_TRUE(trace.lines.isEmpty()) << qPrintable(trace.lines.join('\n'));
        const quint32* table = manager.lookupTable();
        for (quint32 k : sampleCombinations(round, 4000))
        {
            quint32 expected = 0;
            for (const auto& [slot, tree] : gates)
                expected |= tree->eval(k) ? 1u << slot : 0u;
            ASSERT_EQ(table[k], expected) << "round " << round << " at " << k << ": "
                                          << qPrintable(manager.gate(gates.front().first)->definition());
        }
    }
}

// Random and mutated text: no crash, no hang, every failure only in the trace.
TEST(GateParser, RandomTextIsHandled)
{
    QElapsedTimer timer;
    timer.start();
    TGateManager manager;
    addRegion(manager, QStringLiteral("R1"), 0);
    addRegion(manager, QString::fromUtf8("µ"), 9);
    addRegion(manager, QStringLiteral("ORANGE"), 23);
    // A, N and D in a row spell a keyword, the NUL sits inside the text without ending it, and
    // 0xD800 is half of a surrogate pair.
    static const QStringList pieces = {"(", ")", "AND", "OR", "NOT", " ", "R1", "µ", "\t", QString(QChar(1)),
                                       "ORANGE", "NO", "A", "N", "D", QString(QChar(0)), "𝔸", "((((((((",
                                       "))))))))", "\xEF\xBF\xBF", QString(QChar(0xD800))};
    std::mt19937 random(7);
    TGateParser& parser = *manager.parser();
    TTraceRecorder trace;
    for (int i = 0; i < 3000; ++i)
    {
        QString text;
        const int n = int(random() % 40);
        for (int p = 0; p < n; ++p)
            text += pieces[int(random() % pieces.size())];
        // Every 500th text, six in all, is wrapped in 1000 to 4999 levels, far beyond the 128
        // operands that computeGate takes.
        if (i % 500 == 0)
        {
            const int nested = 1000 + int(random() % 4000);
            text = repeated(QStringLiteral("R1 AND ("), nested) + text + repeated(QStringLiteral(")"), nested);
        }
        int depth = 0;
        parser.tokenize(text, depth);
        // Has to hold for empty text as well, so that the token list has a last element in every
        // case.
        ASSERT_EQ(parser.tokenKinds().back(), TGateParser::kEnd);
        // One parser serves all 3000 texts, so the position and the output left by the previous
        // one are reset first.
        parser.setPosition(0);
        parser.setRpn({});
        if (depth == 0 && parser.parse() == 0)
            parser.computeGate(1);
        parser.clearPlans();
    }
    for (int round = 0; round < 3; ++round)
    {
        for (int g = 0; g < 32; ++g)
        {
            QString text;
            const int n = int(random() % 30);
            for (int p = 0; p < n; ++p)
                text += pieces[int(random() % pieces.size())];
            const QSignalBlocker blocker(manager.gate(g));
            manager.gate(g)->setDefinition(text);
            manager.gate(g)->setName(QStringLiteral("G%1").arg(g));
        }
        manager.rebuildLookupTable();
    }
    // Milliseconds for the whole test, so text that makes the parser's work explode shows up as a
    // failure.
    EXPECT_LT(timer.elapsed(), 20000);
}
