// The framework's look of its small forms: a gradient over the whole form, buttons with green bold text.
#pragma once

class QWidget;

void ApplyFrameworkLook(QWidget* form);
