/*
 * Compiles the gates' text definitions and fills the lookup table from them. For each named gate,
 * tokenize() finds the regions, parse() writes the expression in reverse Polish order, and
 * computeGate() turns that into a plan; fillTable() then runs all plans over the table, 64 words
 * at a time and on several threads. Tokens, RPN and plans are members shared by these steps, so
 * the order within rebuildLookupTable() matters and one gate must be finished before the next
 * begins. While the table is filled the plans are only read.
 */
#include "regions/TGateParser.h"

#include "model/TEventLog.h"
#include "kit/TParallelSlices.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"

#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace
{
// The table is filled in blocks of 64 words: region bits 0-5 vary inside a block, so one 64-bit word holds
// a gate's answer for the whole block, and bits 6-23 (the block number) are constant.
constexpr quint32 kBlockCount = quint32(TGateManager::kTableSize) / 64;
// Bit j of pattern r equals bit r of the number j: pattern 0 is set at 1, 3, 5 and so on, pattern
// 1 at 2, 3, 6, 7 and so on. Each pattern is thus one region's answer for all 64 words of a block.
constexpr quint64 kLowPatterns[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull, 0xF0F0F0F0F0F0F0F0ull,
                                     0xFF00FF00FF00FF00ull, 0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};
// A definition reading at most this many of the block bits is evaluated once per pattern of those bits.
constexpr int kMemoBits = 12;
// Up to this many gates, words are assembled bit by bit; above, by a bit-matrix transpose.
constexpr size_t kSpreadLimit = 4;

// Set where at least one of the masked regions is. Mask 0b11 gives 0xEEEE..., and an empty mask
// gives 0, which leaves the answer to the block number.
quint64 lowUnion(quint32 mask)
{
    quint64 pattern = 0;
    for (int r = 0; r < 6; ++r)
        if (mask & (1u << r))
            pattern |= kLowPatterns[r];
    return pattern;
}

// Set where all masked regions are. Mask 0b11 gives 0x8888..., and an empty mask gives all ones,
// so that a conjunction of high regions alone passes the whole block.
quint64 lowIntersection(quint32 mask)
{
    quint64 pattern = ~quint64(0);
    for (int r = 0; r < 6; ++r)
        if (mask & (1u << r))
            pattern &= kLowPatterns[r];
    return pattern;
}

// The bits of value selected by mask, packed to the low end in order.
quint32 extractBits(quint32 value, quint32 mask)
{
    quint32 result = 0;
    // mask & (~mask + 1) is the lowest set bit, and mask & (mask - 1) drops it. With mask 0b1010
    // and value 0b1000, bit 1 yields 0 and bit 3 yields 1, so the result is 0b10.
    for (quint32 out = 1; mask; mask &= mask - 1, out <<= 1)
        if (value & mask & (~mask + 1))
            result |= out;
    return result;
}

// The inverse: the low bits of packed spread over the bits of mask.
quint32 depositBits(quint32 packed, quint32 mask)
{
    quint32 result = 0;
    // With mask 0b1010, packed 0b10 becomes 0b1000 again.
    for (quint32 in = 1; mask; mask &= mask - 1, in <<= 1)
        if (packed & in)
            result |= mask & (~mask + 1);
    return result;
}

// Transposes two 32 x 32 bit matrices at once, one in the low and one in the high halves of the rows:
// afterwards bit g of row j's half is what bit j of row g's half was.
void transposeHalves(quint64 rows[32])
{
    // m selects the low j columns of each group of 2j, in both halves. The rounds swap squares of
    // 16, 8, 4, 2 and 1 bits across the diagonal, and m is narrowed along with j.
    quint64 m = 0x0000FFFF0000FFFFull;
    for (int j = 16; j != 0; j >>= 1, m ^= m << j)
    {
        // The step visits the rows whose bit j is clear, so each pair k and k + j is swapped once
        // per round.
        for (int k = 0; k < 32; k = (k + j + 1) & ~j)
        {
            // The shift also carries bits from the high half into the low one; m masks these off,
            // which keeps the two matrices apart.
            const quint64 t = ((rows[k] >> j) ^ rows[k + j]) & m;
            rows[k + j] ^= t;
            rows[k] ^= t << j;
        }
    }
}

// Parentheses are punctuation and would pass here, so tokenize() has to test for them first.
bool isNameCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isPunct(c) || QChar::isSymbol(c);
}

// The code point at i and its length in UTF-16 units; the null character past the end.
char32_t codePointAt(const QString& text, qsizetype i, qsizetype& length)
{
    if (i >= text.size())
    {
        length = 0;
        return 0;
    }
    const QChar c = text.at(i);
    // A surrogate without its partner is returned as it is with length 1, so the scan still moves
    // on.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
    {
        length = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    length = 1;
    return c.unicode();
}
} // namespace

TGateParser::TGateParser(TGateManager* manager)
    : QObject(manager)
    , mManager(manager)
{
}

TGateParser::~TGateParser() = default;

void TGateParser::trace(const QString& text) const
{
    traceLine(text);
}

// Every failure leaves the gate's bit clear in every word; the next gate is handled all the same.
void TGateParser::rebuildLookupTable()
{
    clearPlans();
    if (!mManager)
        return;
    for (int g = 0; g < TGateManager::kGateCount; ++g)
    {
        const TGate* gate = mManager->gate(g);
        if (!gate || gate->name().isEmpty())
            continue;
        if (gate->definition().isEmpty())
        {
            trace(tr("Gate %1 has no definition, it will be treated as always false.").arg(gate->name()));
            continue;
        }
        int depth = 0;
        tokenize(gate->definition(), depth);
        // This is the sum of the parentheses and not their order: ")A(" passes here and is refused
        // by parse().
        if (depth != 0)
        {
            trace(tr("Gate %1 has unbalanced parentheses, it will be treated as always false.").arg(gate->name()));
            continue;
        }
        // tokenize() empties its own lists, but parse() reads on from mPosition and appends to
        // mRpn, so both are reset for each gate.
        mPosition = 0;
        mRpn.clear();
        if (parse() != 0)
        {
            trace(tr("Gate %1 has a definition error, it will be treated as always false.").arg(gate->name()));
            continue;
        }
        computeGate(gate->bit());
    }
    // Runs even when no gate has a plan, because bits from the previous definitions may still have
    // to be cleared.
    fillTable();
    clearPlans();
}

// Keywords are matched exactly and never translated: a stored definition must mean the same everywhere.
void TGateParser::tokenize(const QString& definition, int& depth)
{
    mTokenKinds.clear();
    mTokenRegions.clear();
    depth = 0;
    const TRegionManager* regions = mManager ? mManager->regionManager() : nullptr;
    // Both lists grow together: parse() passes on a token's position, and pushRPN() finds the
    // region under the same index. An unknown name is no error here; its region is null.
    auto appendName = [&](const QString& name) {
        mTokenKinds.append(kName);
        mTokenRegions.append(regions ? regions->findRegion(name) : nullptr);
    };
    auto append = [&](int kind) {
        mTokenKinds.append(kind);
        mTokenRegions.append(nullptr);
    };
    // A keyword counts once a space, a parenthesis or the end follows it. "NOTE" starts as NOT,
    // but the E turns it into a name beginning with the keyword's text; "LAND" is in a name from
    // its first letter, so its AND is not seen.
    enum State
    {
        kBetween,
        kAfterKeyword,
        kInName
    } state = kBetween;
    const QStringView text(definition);
    int keyword = 0;
    QString keywordText;
    QString name;
    qsizetype i = 0;
    for (;;)
    {
        qsizetype length = 0;
        const char32_t c = codePointAt(definition, i, length);
        if (state == kBetween)
        {
            if (c == U'(')
            {
                append(kOpen);
                ++depth;
                ++i;
            }
            else if (c == U')')
            {
                append(kClose);
                --depth;
                ++i;
            }
            else if (text.mid(i).startsWith(u"AND"))
            {
                keyword = kAnd;
                keywordText = QStringLiteral("AND");
                i += 3;
                state = kAfterKeyword;
            }
            else if (text.mid(i).startsWith(u"OR"))
            {
                keyword = kOr;
                keywordText = QStringLiteral("OR");
                i += 2;
                state = kAfterKeyword;
            }
            else if (text.mid(i).startsWith(u"NOT"))
            {
                keyword = kNot;
                keywordText = QStringLiteral("NOT");
                i += 3;
                state = kAfterKeyword;
            }
            else if (c != 0 && QChar::isSpace(c))
                i += length;
            else if (c == 0)
                break;
            else if (isNameCharacter(c))
            {
                name = text.mid(i, length).toString();
                i += length;
                state = kInName;
            }
            else
                i += length;
        }
        else if (state == kAfterKeyword)
        {
            // The character is not consumed: i stays, and the next turn handles a parenthesis as a
            // token of its own.
            if (c == U'(' || c == U')' || (c != 0 && QChar::isSpace(c)))
            {
                append(keyword);
                state = kBetween;
            }
            else if (c == 0)
            {
                append(keyword);
                break;
            }
            else if (isNameCharacter(c))
            {
                name = keywordText + text.mid(i, length).toString();
                i += length;
                state = kInName;
            }
            else
                i += length;
        }
        else
        {
            if (c == U'(' || c == U')' || (c != 0 && QChar::isSpace(c)))
            {
                appendName(name);
                state = kBetween;
            }
            else if (c == 0)
            {
                appendName(name);
                break;
            }
            else
            {
                // A character that is neither a name character nor a separator, such as a format
                // character, is left out without ending the name.
                if (isNameCharacter(c))
                    name += text.mid(i, length);
                i += length;
            }
        }
    }
    append(kEnd);
}

int TGateParser::nextToken()
{
    if (mPosition >= mTokenKinds.size())
        return kEnd;
    return mTokenKinds.at(mPosition++);
}

// operand := NAME | "(" expression ")" | NOT operand; expression := operand { (AND | OR) operand }, AND and
// OR equal and grouping from the left. Iterative, with pending operators on an explicit stack counted as the
// LALR automaton's stack would count them, so nesting from a file cannot exhaust the program's stack.
int TGateParser::parse(const std::function<void(const QString&)>& reporter)
{
    std::vector<int> pending;
    // One entry stands for the start state. AND and OR weigh 2 because the left operand waits on
    // the stack with them.
    int stackSize = 1;
    auto fail = [&](const char* text) {
        if (reporter)
            reporter(QString::fromLatin1(text));
        return 1;
    };
    auto weight = [](int kind) { return kind == kAnd || kind == kOr ? 2 : 1; };
    auto grow = [&](int kind) {
        stackSize += weight(kind);
        pending.push_back(kind);
        return stackSize <= kParseStackLimit;
    };
    // An operand is complete: apply the NOTs before it and the operator that joins it to the left.
    auto operandDone = [&]() {
        // The NOTs go out before the joining operator, so "NOT A AND B" becomes A NOT B AND, which
        // negates A alone.
        while (!pending.empty() && pending.back() == kNot)
        {
            pending.pop_back();
            stackSize -= 1;
            pushRPN(kNot, -1);
        }
        // One test is enough: an operator goes out as soon as its right operand is complete, so no
        // two wait side by side. "A OR B AND C" thus becomes A B OR C AND.
        if (!pending.empty() && (pending.back() == kAnd || pending.back() == kOr))
        {
            pushRPN(pending.back(), -1);
            pending.pop_back();
            stackSize -= 2;
        }
    };
    bool expectOperand = true;
    for (;;)
    {
        // nextToken() advances mPosition, so the name's own index is kept for pushRPN().
        const int position = mPosition;
        const int token = nextToken();
        if (expectOperand)
        {
            if (token == kName)
            {
                if (stackSize + 1 > kParseStackLimit)
                    return fail("yacc stack overflow");
                pushRPN(kName, position);
                operandDone();
                expectOperand = false;
            }
            else if (token == kOpen || token == kNot)
            {
                if (!grow(token))
                    return fail("yacc stack overflow");
            }
            else
                return fail("syntax error");
        }
        else
        {
            if (token == kAnd || token == kOr)
            {
                if (!grow(token))
                    return fail("yacc stack overflow");
                expectOperand = true;
            }
            else if (token == kClose && !pending.empty() && pending.back() == kOpen)
            {
                // No operator can be pending above the parenthesis once an operand is complete.
                // The bracketed part then counts as one operand, so the NOT in "NOT (A OR B)"
                // applies to the whole.
                pending.pop_back();
                stackSize -= 1;
                operandDone();
            }
            else if (token == kEnd && pending.empty())
                return 0;
            else
                return fail("syntax error");
        }
    }
}

void TGateParser::pushRPN(int kind, int position)
{
    switch (kind)
    {
    case kName: {
        // An unknown region gets mask 0, which evaluates as false for every combination; its NOT
        // is therefore true. Each operand takes two words, the code and its mask, and whoever
        // walks the RPN must step over both.
        const TRegion* region = mTokenRegions.value(position);
        mRpn.append(kOperand);
        mRpn.append(region ? region->bit() : 0u);
        break;
    }
    case kAnd:
        mRpn.append(kRpnAnd);
        break;
    case kOr:
        mRpn.append(kRpnOr);
        break;
    case kNot:
        mRpn.append(kRpnNot);
        break;
    default:
        trace(QStringLiteral("*** ERROR - TGateParser::pushRPN()"));
        break;
    }
}

// The RPN is the same for every combination, so its errors are found by one walk over the stack depth
// rather than by evaluating it.
bool TGateParser::computeGate(quint32 bit)
{
    // True here can also mean a gate that passes nothing and has no plan. Whatever is not a pure
    // conjunction, errors included, falls through to the general way below.
    if (computeConjunction(bit))
        return true;
    const qsizetype size = mRpn.size();
    int depth = 0;
    enum Error
    {
        kNoError,
        kOverflow,
        kOperandError,
        kUnderflow
    } error = kNoError;
    for (qsizetype i = 0; i < size && error == kNoError;)
    {
        const quint32 word = mRpn.at(i);
        if (word == kOperand)
        {
            if (i + 1 >= size)
                error = kOperandError;
            else if (depth == kEvalStackSize)
                error = kOverflow;
            else
                ++depth;
            i += 2;
        }
        else if (word == kRpnAnd || word == kRpnOr)
        {
            if (depth < 2)
                error = kUnderflow;
            else
                --depth;
            ++i;
        }
        else if (word == kRpnNot)
        {
            if (depth < 1)
                error = kUnderflow;
            ++i;
        }
        else
            error = kOperandError;
    }
    if (error == kNoError && depth == 0)
        error = kUnderflow;
    if (error != kNoError)
    {
        trace(error == kOverflow       ? tr("*** ERROR - TGateParser::computeGate() stack overflow")
              : error == kOperandError ? tr("*** ERROR - TGateParser::computeGate() operand error")
                                       : tr("*** ERROR - TGateParser::computeGate() stack underflow"));
        return false;
    }
    if (bit == 0)
        return true;

    Plan plan;
    // The plan keeps the bit's position: 0x20 becomes 5.
    plan.gateBit = std::countr_zero(bit);
    for (qsizetype i = 0; i < size; ++i)
    {
        Plan::Op op;
        op.code = mRpn.at(i);
        if (op.code == kOperand)
        {
            // The mask is split as the table is: region bits 0-5 become a pattern within the
            // block, the others a mask over the block number. Bit 0x80 gives an empty pattern and
            // high mask 0b10.
            const quint32 mask = mRpn.at(++i) & TGateManager::kTableMask;
            op.lowPattern = lowUnion(mask & 63u);
            op.highMask = mask >> 6;
            plan.highUsed |= op.highMask;
        }
        plan.program.push_back(op);
    }
    // The answer depends only on the block bits the definition reads. With high masks 0b10 and
    // 0b1000 there are 4 memo entries for all blocks; at the limit of 12 bits there are 4096.
    if (std::popcount(plan.highUsed) <= kMemoBits)
    {
        plan.memo.resize(size_t(1) << std::popcount(plan.highUsed));
        for (size_t index = 0; index < plan.memo.size(); ++index)
            plan.memo[index] = evaluate(plan, depositBits(quint32(index), plan.highUsed));
        // The 18-bit block number is cut into three groups of 6, and each table gives its group's
        // share of the memo index. With highUsed 0b1010, block 0b1000 finds 0b10 in the first
        // table and so reads memo entry 2.
        for (int chunk = 0; chunk < 3; ++chunk)
            for (quint32 v = 0; v < 64; ++v)
                plan.compact[chunk][v] = extractBits(v << (6 * chunk), plan.highUsed);
    }
    mPlans.push_back(std::move(plan));
    return true;
}

// Handles definitions made of names and AND alone, which need a single mask comparison per block.
// False means "not of this kind" and leaves both the evaluation and the reporting of errors to
// computeGate().
bool TGateParser::computeConjunction(quint32 bit)
{
    quint32 masks[kEvalStackSize];
    int top = 0;
    bool unknownName = false;
    const qsizetype size = mRpn.size();
    for (qsizetype i = 0; i < size;)
    {
        const quint32 word = mRpn.at(i);
        if (word == kOperand)
        {
            if (i + 1 >= size || top == kEvalStackSize)
                return false;
            const quint32 mask = mRpn.at(i + 1);
            // Mask 0 would vanish when the masks are joined, so an unknown name has to be
            // remembered separately.
            unknownName = unknownName || mask == 0;
            masks[top++] = mask;
            i += 2;
        }
        else if (word == kRpnAnd && top >= 2)
        {
            // Joining the masks with OR collects the bits that must all be set: 0b1 and 0b100 give
            // 0b101.
            masks[top - 2] |= masks[top - 1];
            --top;
            ++i;
        }
        else
            return false;
    }
    if (top == 0)
        return false;
    const quint32 all = masks[top - 1];
    // A name without region makes the conjunction false everywhere: the gate's bit simply stays clear.
    if (unknownName || (all & ~TGateManager::kTableMask) || bit == 0)
        return true;
    Plan plan;
    plan.gateBit = std::countr_zero(bit);
    plan.conjunction = true;
    // Regions with bits 0x1 and 0x40 give pattern 0xAAAA... and high mask 1: the odd words of the
    // odd blocks.
    plan.lowPattern = lowIntersection(all & 63u);
    plan.highMask = all >> 6;
    mPlans.push_back(std::move(plan));
    return true;
}

// Does not check its stack: computeGate() has walked the same program and refused those that
// overflow or underflow.
quint64 TGateParser::evaluate(const Plan& plan, quint32 block) const
{
    quint64 stack[kEvalStackSize];
    int top = 0;
    for (const Plan::Op& op : plan.program)
    {
        switch (op.code)
        {
        case kOperand:
            // The subtraction turns the comparison into all zeros or all ones, so a region set in
            // the block number makes the operand true for all 64 words.
            stack[top++] = op.lowPattern | (quint64(0) - quint64((block & op.highMask) != 0));
            break;
        case kRpnAnd:
            --top;
            stack[top - 1] &= stack[top];
            break;
        case kRpnOr:
            --top;
            stack[top - 1] |= stack[top];
            break;
        default:
            stack[top - 1] = ~stack[top - 1];
            break;
        }
    }
    return stack[top - 1];
}

quint64 TGateParser::blockBits(const Plan& plan, quint32 block) const
{
    if (plan.conjunction)
        return (block & plan.highMask) == plan.highMask ? plan.lowPattern : 0;
    // There are 2^18 blocks, so block >> 12 stays below 64 and needs no mask.
    if (!plan.memo.empty())
        return plan.memo[plan.compact[0][block & 63u] | plan.compact[1][(block >> 6) & 63u] |
                         plan.compact[2][block >> 12]];
    return evaluate(plan, block);
}

// Each word is written once. A table known to be all zero keeps the pages of all-zero blocks untouched, so
// a manager whose gates pass nothing never maps its 64 MiB.
void TGateParser::fillTable()
{
    quint32* table = mManager ? mManager->lookupTable() : nullptr;
    if (!table)
        return;
    const bool clear = mManager->isLookupTableClear();
    if (mPlans.empty())
    {
        if (!clear)
        {
            std::memset(table, 0, sizeof(quint32) * size_t(TGateManager::kTableSize));
            mManager->setLookupTableClear(true);
        }
        return;
    }
    const size_t count = mPlans.size();
    // The blocks are independent: a few threads fill a share each.
    const int slices = TParallelSlices::count(kBlockCount, 0);
    // One char per slice, not a vector of bool, whose packed bits several threads could not write
    // independently.
    std::vector<char> written(size_t(slices), 0);
    TParallelSlices::run(0, kBlockCount, slices, [&](int slice, long long first, long long end) {
        // Scratch space for this slice alone. A gate yields at most one plan, so kGateCount
        // entries are enough.
        quint64 bits[TGateManager::kGateCount];
        quint64 rows[TGateManager::kGateCount];
        bool any = false;
        for (quint32 block = quint32(first); block < quint32(end); ++block)
            any = fillBlock(table, block, count, clear, bits, rows) || any;
        written[size_t(slice)] = any;
    });
    // Plans do not guarantee a set bit: "A AND NOT A" has one and passes nothing, and the table
    // then still counts as clear.
    mManager->setLookupTableClear(std::find(written.begin(), written.end(), 1) == written.end());
}

// Each plan answers for 64 words at once, whereas the table wants all gates' bits in one word, so
// the answers are turned from rows into columns. Returns whether any bit of the block is set.
bool TGateParser::fillBlock(quint32* table, quint32 block, size_t count, bool clear, quint64* bits,
                            quint64* rows) const
{
    quint32* words = table + (size_t(block) << 6);
    quint64 any = 0;
    for (size_t p = 0; p < count; ++p)
    {
        bits[p] = blockBits(mPlans[p], block);
        any |= bits[p];
    }
    if (!any)
    {
        // A table not known to be clear may hold bits of earlier definitions here.
        if (!clear)
            std::memset(words, 0, 64 * sizeof(quint32));
        return false;
    }
    if (count <= kSpreadLimit)
    {
        // Word j collects bit j of each answer: if the gates of slots 0 and 5 pass, it becomes
        // 0x21.
        for (int j = 0; j < 64; ++j)
        {
            quint32 word = 0;
            for (size_t p = 0; p < count; ++p)
                word |= quint32((bits[p] >> j) & 1u) << mPlans[p].gateBit;
            words[j] = word;
        }
    }
    else
    {
        // Gates without a plan need zero rows, as the transpose reads all 32.
        std::memset(rows, 0, sizeof(quint64) * TGateManager::kGateCount);
        for (size_t p = 0; p < count; ++p)
            rows[mPlans[p].gateBit] |= bits[p];
        transposeHalves(rows);
        for (int j = 0; j < 32; ++j)
        {
            // The low half of row j belongs to word j, the high half to word j + 32.
            words[j] = quint32(rows[j]);
            words[j + 32] = quint32(rows[j] >> 32);
        }
    }
    return true;
}

void TGateParser::clearPlans()
{
    mPlans.clear();
}
