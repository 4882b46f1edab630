// Floating panels that are dragged by their body: a press on the panel itself (not on one of its
// controls) starts a move that keeps the panel inside its parent. One move code for every window.
#pragma once

class QWidget;

namespace Vcl
{
void DragByBody(QWidget* panel);
}
