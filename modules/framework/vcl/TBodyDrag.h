// Floating panels that are dragged by their body: a press on the panel itself (not on one of its
// controls) starts a move that keeps the panel inside its parent. One move code for every window.
#pragma once

#include <functional>

class QWidget;

namespace Vcl
{
void DragByBody(QWidget* panel);
// The same move for a control that decides at each press whether it moves (false: the press goes on to
// the control's own handling).
void DragByBodyWhen(QWidget* panel, std::function<bool()> startsMove);
}
