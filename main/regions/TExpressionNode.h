// Parses a statistic expression such as [[R1.MEAN]] / [[B02:R1.MEAN]] * 100 into a tree compiled to a
// stack program, and evaluates it against named variables. Failures give the error value, never throw.
#pragma once

#include <QByteArray>
#include <QList>

#include <limits>
#include <vector>

class TExpressionVariable
{
public:
    TExpressionVariable(const QByteArray& name, double value);

    QByteArray name;
    double value;
};

class TExpressionNode
{
public:
    // "No value": the result of every failed operation.
    static constexpr double kErrorValue = std::numeric_limits<double>::max();

    // The tree refers to the variables (it reads their values at each evaluation); they outlive it.
    TExpressionNode(const QByteArray& text, const QList<TExpressionVariable*>& variables);
    ~TExpressionNode();
    TExpressionNode(const TExpressionNode&) = delete;
    TExpressionNode& operator=(const TExpressionNode&) = delete;

    bool hasErrorNode() const;
    double value() const;

private:
    enum class Op : unsigned char;
    struct Instruction
    {
        Op op;
        double number;
        const TExpressionVariable* variable;
    };
    class Parser;

    // The tree's nodes in post-order: each node's operation follows its children's code.
    std::vector<Instruction> mCode;
    mutable std::vector<double> mStack;
    bool mHasErrorNode = false;
};
