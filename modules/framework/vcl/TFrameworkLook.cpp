#include "vcl/TFrameworkLook.h"

#include <QWidget>

void ApplyFrameworkLook(QWidget* form)
{
    form->setAutoFillBackground(true);
    form->setStyleSheet(QStringLiteral(
        "QDialog { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f8fc, stop:1 #b8cce4); }"
        "QPushButton { color: #007a00; font-weight: bold; border: 1px solid #6f8fb0; border-radius: 6px;"
        " padding: 4px 10px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d8e4f0); }"
        "QPushButton:disabled { color: #8c8c8c; }"
        "QLabel { background: transparent; }"));
}
