// Turns the definitions of a gate manager's named gates into its lookup table: tokens, a parse into
// reverse Polish notation, and an evaluation over every combination of the 24 region bits.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <vector>

class TGateManager;
class TRegion;

class TGateParser : public QObject
{
    Q_OBJECT

public:
    // Token kinds.
    enum Token
    {
        kName = 1,
        kOpen = 2,
        kClose = 3,
        kAnd = 4,
        kOr = 5,
        kNot = 6,
        kEnd = 7,
    };
    // Words of the RPN: an operand is kOperand followed by the region's bit (0 for an unknown name).
    enum Rpn : quint32
    {
        kOperand = 1,
        kRpnAnd = 2,
        kRpnOr = 3,
        kRpnNot = 4,
    };
    static constexpr int kParseStackLimit = 10000;
    static constexpr int kEvalStackSize = 128;

    explicit TGateParser(TGateManager* manager);
    ~TGateParser() override;

    // Recomputes the manager's whole table from its named gates and regions.
    void rebuildLookupTable();

    // Fills the tokens from the text; depth is the count of "(" minus the count of ")".
    void tokenize(const QString& definition, int& depth);
    // The kind of the token at the position, advancing; the end token after the last one.
    int nextToken();
    // Parses the tokens from the current position into the RPN: 0 on success, 1 on failure. The reporter,
    // when given, hears "syntax error" or "yacc stack overflow".
    int parse(const std::function<void(const QString&)>& reporter = {});
    void pushRPN(int kind, int position);
    // Takes the RPN as the definition of the gate with this bit: checked once, then evaluated over every
    // combination by the table pass. False when it has an error (written to the trace).
    bool computeGate(quint32 bit);
    // The shortcut for names joined by AND; false when the RPN is not such a conjunction.
    bool computeConjunction(quint32 bit);

    const QVector<int>& tokenKinds() const { return mTokenKinds; }
    const QVector<TRegion*>& tokenRegions() const { return mTokenRegions; }
    const QVector<quint32>& rpn() const { return mRpn; }
    void setRpn(const QVector<quint32>& rpn) { mRpn = rpn; }
    int position() const { return mPosition; }
    void setPosition(int position) { mPosition = position; }

    // The gate bits of every combination whose planned gates were taken by computeGate since the last
    // clearPlans, written once per word into the table.
    void fillTable();
    void clearPlans();

    // How a gate is computed for the 64 combinations of one block (bits 0-5 vary inside the block).
    struct Plan
    {
        int gateBit = 0; // bit position in the table word
        bool conjunction = false;
        quint64 lowPattern = 0; // conjunction: the low-bit pattern of the names inside the block
        quint32 highMask = 0;   // conjunction: the bits 6-23 that must all be set, shifted down by 6
        // A general definition: operations over 64-bit blocks.
        struct Op
        {
            quint32 code = 0;
            quint64 lowPattern = 0;
            quint32 highMask = 0;
        };
        std::vector<Op> program;
        quint32 highUsed = 0;       // the high bits the definition reads, shifted down by 6
        std::vector<quint64> memo;  // results by the compacted high bits, when few are read
        quint32 compact[3][64] = {}; // the compacted index of each 6-bit chunk of the block number
    };

private:
    quint64 evaluate(const Plan& plan, quint32 block) const;
    quint64 blockBits(const Plan& plan, quint32 block) const;
    // One block's 64 words, bits and rows a thread's scratch: false when every word is 0.
    bool fillBlock(quint32* table, quint32 block, size_t count, bool clear, quint64* bits, quint64* rows) const;
    void trace(const QString& text) const;

    TGateManager* mManager;
    QVector<int> mTokenKinds;
    QVector<TRegion*> mTokenRegions;
    int mPosition = 0;
    QVector<quint32> mRpn;
    std::vector<Plan> mPlans;
};
