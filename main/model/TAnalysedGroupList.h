// The tree node holding the analysed groups of the analysis workspace.
#pragma once

#include "model/TGroup.h"

#include <QModelIndexList>
#include <QString>

class TAnalysedGroup;
class TGroupModel;
class QMimeData;

class TAnalysedGroupList : public TGroup
{
    Q_OBJECT

public:
    TAnalysedGroupList();

    bool isContainer() const override;
    TAnalysedGroupList* asAnalysedGroupList() override;

    // The group model the list sits in, or null.
    virtual TGroupModel* groupModel() const;
    virtual TAnalysedGroup* analysedGroupAt(int index) const;
    // A new analysed group, empty or a copy of source, with a unique name, appended and made current; null
    // outside a group model.
    TAnalysedGroup* newAnalysedGroup(const TAnalysedGroup* source = nullptr);
    QString baseName() const { return mBaseName; }
    // The drag payload of the first index: an analysed group, a placeholder's group or method; else null.
    // The caller owns it.
    virtual QMimeData* mimeDataFor(const QModelIndexList& indexes) const;

private:
    QString mBaseName;
};
