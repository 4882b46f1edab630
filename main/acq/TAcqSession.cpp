#include "acq/TAcqSession.h"

#include "acq/TAcqRunItem.h"

#include <QPixmap>

TAcqSession::TAcqSession(TAcqManager* manager)
    : mManager(manager)
    , mRun(new TAcqRunItem(manager))
{
    // Selectable and draggable only: the live sample is neither renamed nor dropped on.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    setPixmap(0, QPixmap(QStringLiteral(":/Auvelle/lock_16x16.png")));
    appendChild(mRun);
}
