// The tree model of the sample and analysed groups; here, the curve-fitting switch of its analysed groups.
#pragma once

#include "kit/TObjectTreeModel.h"

class TGroupModel : public TObjectTreeModel
{
    Q_OBJECT

public:
    explicit TGroupModel(QObject* parent = nullptr);

    // Whether analysed groups fit their dose-response curves when they recompute.
    bool isCurveFitting() const { return mCurveFitting; }
    void setCurveFitting(bool on) { mCurveFitting = on; }

private:
    bool mCurveFitting = true;
};
