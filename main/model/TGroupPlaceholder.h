// The fixed children of an analysed group that show in the tree which sample group and which method it uses.
#pragma once

#include "kit/TObjectItem.h"

#include <QPointer>

class TAnalysisMethod;
class TGroup;

class TGroupPlaceholder : public TObjectItem
{
    Q_OBJECT

public:
    explicit TGroupPlaceholder(TGroup* group = nullptr);
    // Points to the same group.
    TGroupPlaceholder(const TGroupPlaceholder& source);

    TObjectItem* clone() const override;
    // The group's name, or "<no Group>".
    QString name(int column) const override;
    TGroup* group() const { return mGroup; }
    void setGroup(TGroup* group);

public slots:
    void slotGroupNameChanged();

private:
    QPointer<TGroup> mGroup;
};

class TMethodPlaceholder : public TObjectItem
{
    Q_OBJECT

public:
    explicit TMethodPlaceholder(TAnalysisMethod* method = nullptr);
    TMethodPlaceholder(const TMethodPlaceholder& source);

    TObjectItem* clone() const override;
    // The method's name, or "<no Method>".
    QString name(int column) const override;
    TAnalysisMethod* method() const { return mMethod; }
    void setMethod(TAnalysisMethod* method);

public slots:
    void slotMethodNameChanged();

private:
    TAnalysisMethod* mMethod = nullptr;
};
