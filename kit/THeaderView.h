// The header of the program's list widgets.
#pragma once

#include <QHeaderView>

class THeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit THeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);
};
