// Puts a picture of a widget, as the user sees it, on the system clipboard.
#pragma once

class QWidget;

void copyWidgetPictureToClipboard(QWidget* widget);
