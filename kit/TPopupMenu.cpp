/*
 * Signals the owner without calling the base class, whose version would open the list.
 */
#include "kit/TPopupMenu.h"

void TPopupMenu::showPopup()
{
    emit signalShowPopup();
    hidePopup();
}
