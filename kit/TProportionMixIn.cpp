/*
 * Cross-casts from the mix-in to its widget, and lays out only a frame that is its direct parent.
 */
#include "kit/TProportionMixIn.h"

#include "kit/TProportionWidget.h"

void TProportionMixIn::updateAspectRatio()
{
    auto* self = dynamic_cast<QWidget*>(this);
    if (self == nullptr)
        return;
    if (auto* frame = qobject_cast<TProportionWidget*>(self->parentWidget()))
        frame->updateLayout();
}
