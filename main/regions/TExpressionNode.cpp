#include "regions/TExpressionNode.h"

TExpressionVariable::TExpressionVariable(const QByteArray& name, double value)
    : name(name)
    , value(value)
{
}

TExpressionNode::TExpressionNode(const QByteArray&, const QList<TExpressionVariable*>&)
{
}

TExpressionNode::~TExpressionNode() = default;

bool TExpressionNode::hasErrorNode() const
{
    return true;
}

double TExpressionNode::value() const
{
    return kErrorValue;
}
