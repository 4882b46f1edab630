// The statistics template of an analysis method: the stats and expressions computed for every run.
#pragma once

#include "kit/TXML.h"

#include <QStandardItemModel>

class TAnalysisMethod;

class TStatTemplate : public QStandardItemModel, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    explicit TStatTemplate(QObject* parent = nullptr);

    TAnalysisMethod* method() const { return mMethod; }
    // A copy for another method; no parent means this template's method.
    TStatTemplate* cloneFor(QObject* parent = nullptr) const;

private:
    TAnalysisMethod* mMethod = nullptr;
};
