// A dragged analysed group: the format is present from construction so receivers can test for it.
#pragma once

#include <QMimeData>
#include <QPointer>

class TAnalysedGroup;

class TAnalysedGroupMimeData : public QMimeData
{
    Q_OBJECT

public:
    static const QString kFormat;
    TAnalysedGroupMimeData();
    TAnalysedGroup* analysedGroup() const { return mGroup; }
    void setAnalysedGroup(TAnalysedGroup* group) { mGroup = group; }

private:
    QPointer<TAnalysedGroup> mGroup;
};
