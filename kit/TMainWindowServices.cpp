/*
 * Holds the registered instance in a file-local pointer without owning it, and supplies empty
 * defaults for the optional services.
 */
#include "kit/TMainWindowServices.h"

namespace
{
TMainWindowServices* gServices = nullptr;
} // namespace

TMainWindowServices::~TMainWindowServices()
{
    // Destroying an instance that is not the registered one leaves the registration in place.
    if (gServices == this)
        gServices = nullptr;
}

TMainWindowServices* TMainWindowServices::instance()
{
    return gServices;
}

void TMainWindowServices::setInstance(TMainWindowServices* services)
{
    gServices = services;
}

QWidget* TMainWindowServices::plotArea()
{
    return nullptr;
}

QWidget* TMainWindowServices::plateViewCell()
{
    return nullptr;
}

QObject* TMainWindowServices::templateWorkspace()
{
    return nullptr;
}

void TMainWindowServices::setPanelToggleText(const QString&) {}
