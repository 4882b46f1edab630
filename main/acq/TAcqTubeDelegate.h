// Paints a tube cell of the acquisition tray: sample tubes 1 to 9 with their number and state circle as the
// plate's wells; tube 10 and the special positions as in the worklist editor, tube 10 with its state on top.
#pragma once

#include "acq/TTrovlaneTubeDelegate.h"

#include <QPointer>

class TAcqTrayView;

class TAcqTubeDelegate : public TTrovlaneTubeDelegate
{
    Q_OBJECT
public:
    explicit TAcqTubeDelegate(QObject* parent = nullptr);

    virtual void setTrayView(TAcqTrayView* trayView);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    QPointer<TAcqTrayView> mTrayView;
};
