#include "model/TModelNotices.h"

#include "model/TEventLog.h"

#include <QMutex>
#include <QMutexLocker>

namespace TModelNotices
{
namespace
{
QMutex& tellerMutex()
{
    static QMutex mutex;
    return mutex;
}

Teller& installed()
{
    static Teller teller;
    return teller;
}
} // namespace

void tell(Kind kind, const QString& title, const QString& text)
{
    Teller teller;
    {
        QMutexLocker lock(&tellerMutex());
        teller = installed();
    }
    // Called without the lock: a teller runs a modal dialog, whose event loop may bring another notice.
    if (teller)
        teller(Notice {kind, title, text});
    else
        traceLine(QStringLiteral("%1: %2").arg(title, text));
}

Teller setTeller(Teller teller)
{
    QMutexLocker lock(&tellerMutex());
    std::swap(installed(), teller);
    return teller;
}
} // namespace TModelNotices
