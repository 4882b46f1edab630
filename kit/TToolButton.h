// The program's flat tool button: only its action's icon, sized by the button's height, visible with its action.
#pragma once

#include <QRect>
#include <QToolButton>

class TToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit TToolButton(QWidget* parent = nullptr);

    void setAction(QAction* action);

    // The icon's size for a button of this height, and where it stands.
    static int iconSizeForHeight(int height);
    static QRect iconRect(int height);

public slots:
    void actionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
};
