#include "kit/TWinStyle.h"

#include <QStyleFactory>

// Qt 6 keeps the Windows style private; the factory still builds it, and the proxy owns it.
TWinStyle::TWinStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
{
}
