// A tab widget whose tab bar never takes the keyboard focus.
#pragma once

#include <QTabWidget>

class TTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit TTabWidget(QWidget* parent = nullptr);
};
