// The one reference-counted USB link per process to a plate instrument: the core's link, compiled into
// this library, so that its slot is this library's own.
#pragma once

#include "usb/CZarvoUSBLink.h"

namespace ZarvoLegacy
{
using CZarvoUSBIO = ::CZarvoUSBLink;
} // namespace ZarvoLegacy
