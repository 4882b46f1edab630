#include "dialogs/TAWait.h"

#include "vcl/TFrameworkLook.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

TAWait::TAWait(QWidget* mainForm) : QDialog(mainForm)
{
    setObjectName(QStringLiteral("AWait"));
    setWindowTitle(QStringLiteral("Please Wait"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(419, 153);
    ApplyFrameworkLook(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(64, 64));
    // The label shows the text's line breaks as they are written.
    LbText = new QLabel(QStringLiteral("System\r\nInitializing.\r\nPlease wait...").replace(QLatin1String("\r\n"), QLatin1String("\n")), this);
    LbText->setObjectName(QStringLiteral("LbText"));
    QFont font(QStringLiteral("Times New Roman"), 32);
    LbText->setFont(font);
    LbText->setStyleSheet(QStringLiteral("color: red;"));
    // Sunken text: a light edge below and right of each stroke.
    auto* sunken = new QGraphicsDropShadowEffect(LbText);
    sunken->setOffset(1, 1);
    sunken->setBlurRadius(0);
    sunken->setColor(Qt::white);
    LbText->setGraphicsEffect(sunken);
    LbText->setAlignment(Qt::AlignCenter);
    // The three lines of 32 points fill the form's height: no margins to spare.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(Image1);
    layout->addWidget(LbText, 1);
}

void TAWait::showEvent(QShowEvent* event)
{
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}
