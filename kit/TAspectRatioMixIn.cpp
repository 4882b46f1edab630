#include "kit/TAspectRatioMixIn.h"

#include "kit/TAspectRatioWidget.h"

void TAspectRatioMixIn::updateAspectRatio()
{
    auto* self = dynamic_cast<QWidget*>(this);
    if (self == nullptr)
        return;
    if (auto* frame = qobject_cast<TAspectRatioWidget*>(self->parentWidget()))
        frame->updateLayout();
}
