// The platform-neutral Windows look under a class name of the program's own; the base of its widget style.
#pragma once

#include <QProxyStyle>

class TWinStyle : public QProxyStyle
{
    Q_OBJECT
public:
    TWinStyle();
};
