// A dragged sample group: the format is present from construction so receivers can test for it.
#pragma once

#include <QMimeData>
#include <QPointer>

class TGroup;

class TGroupMimeData : public QMimeData
{
    Q_OBJECT

public:
    static const QString kFormat;
    TGroupMimeData();
    TGroup* group() const { return mGroup; }
    void setGroup(TGroup* group) { mGroup = group; }

private:
    QPointer<TGroup> mGroup;
};
