// The six plate pictures of a heat map, of which the first 1 to 6 are shown.
#pragma once

#include "model/TGroup.h"

class TAnalysedGroup;
class THeatMapGroup;

class THeatMapGroupList : public TGroup
{
    Q_OBJECT

public:
    THeatMapGroupList();

    bool isContainer() const override;
    THeatMapGroupList* asHeatMapGroupList() override;
    virtual THeatMapGroup* heatMapGroupAt(int index) const;
    virtual TAnalysedGroup* analysedGroupAt(int index) const;
    int numDisplayedGroups() const { return mNumDisplayed; }
    // Kept between 1 and 6; each analysed group shown is told once that its display changed.
    void setNumDisplayedGroups(int count);
    void clearDisplayFlags();
    bool displayFlag() const { return mDisplayFlag; }
    void setDisplayFlag(bool flag);

signals:
    void signalNumDisplayedGroupsChanged(int numGroups);

private:
    int mNumDisplayed = 1;
    bool mDisplayFlag = false;
};
