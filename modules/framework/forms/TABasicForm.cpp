/*
 * Lays out the window shell and manages its size, position and permission to close. Qt's show and
 * hide events lead to FormShow and FormHide, which derived windows extend; events sent by the
 * window system itself are left out. FormShow fits the window to the screen and takes the position
 * kept in the shared TACommonZarvo object, and FormHide writes it back for the next window. A
 * client page with a minimum size scrolls inside SAAppClient once the window gets too small for
 * it.
 */
#include "forms/TABasicForm.h"

#include "app/TCommonZarvo.h"
#include "app/TAZarvoMsg.h"
#include "vcl/TVclControls.h"
#include "vcl/TVclFormat.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TABasicForm::TABasicForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    resize(kClientWidth, kClientHeight);
    // The minimum height of 745 is above the 728 set just before, so the window grows to 745 here.
    // FormShow later replaces these limits with ones that suit the screen.
    setMinimumSize(1024, 745);
    setMaximumSize(1280, 772);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PApplications = new QWidget(this);
    PApplications->setObjectName(QStringLiteral("PApplications"));
    outer->addWidget(PApplications);
    auto* main = new QVBoxLayout(PApplications);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    PTitle = new QWidget(PApplications);
    PTitle->setObjectName(QStringLiteral("PTitle"));
    PTitle->setFixedHeight(44);
    PTitle->setAutoFillBackground(true);
    QPalette titlePalette = PTitle->palette();
    titlePalette.setColor(QPalette::Window, QColor(0, 51, 102));
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    PTitle->setPalette(titlePalette);
    auto* title = new QHBoxLayout(PTitle);
    title->setContentsMargins(6, 4, 6, 4);
    ILogo = new QToolButton(PTitle);
    ILogo->setObjectName(QStringLiteral("ILogo"));
    ILogo->setText(QStringLiteral("Zarvo"));
    ILogo->setAutoRaise(true);
    ILogo->setToolTip(QStringLiteral("About Zarvo Fennoxar..."));
    // Flat on the title panel, a pointer resting on it too.
    ILogo->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; font: bold italic 16pt; background: transparent; border: none; }"));
    LMLTitle = new QLabel(PTitle);
    LMLTitle->setObjectName(QStringLiteral("LMLTitle"));
    LMLTitle->setStyleSheet(QStringLiteral("color: white; font: bold 14pt;"));
    BtClose = new QPushButton(QStringLiteral("Exit"), PTitle);
    BtClose->setObjectName(QStringLiteral("BtClose"));
    BtClose->setFixedWidth(100);
    title->addWidget(ILogo);
    title->addSpacing(12);
    title->addWidget(LMLTitle, 1);
    title->addWidget(BtClose);
    main->addWidget(PTitle);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    PAppLeftPanel = new QWidget(PApplications);
    PAppLeftPanel->setObjectName(QStringLiteral("PAppLeftPanel"));
    PAppLeftPanel->setFixedWidth(250);
    auto* left = new QVBoxLayout(PAppLeftPanel);
    left->setContentsMargins(2, 2, 2, 2);
    VSOutlookBar = new TVSOutlookBar(PAppLeftPanel);
    VSOutlookBar->setObjectName(QStringLiteral("VSOutlookBar"));
    VSControl = VSOutlookBar->AddGroup(QStringLiteral("VSControl"), QString());
    left->addWidget(VSOutlookBar);
    middle->addWidget(PAppLeftPanel);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    SAAppClient = new QScrollArea(PApplications);
    SAAppClient->setObjectName(QStringLiteral("SAAppClient"));
    SAAppClient->setFrameShape(QFrame::NoFrame);
    // The page follows the size of the scroll area but does not shrink below its own minimum. That
    // is why setting a minimum on PAppClient is enough to bring up the scroll bars.
    SAAppClient->setWidgetResizable(true);
    SAAppClient->setBackgroundRole(QPalette::Window);
    // What the client holds is checked against the client as everywhere: the page itself is what scrolls.
    SAAppClient->setProperty("checkedPage", true);
    // Created without a parent because setWidget hands it over to the scroll area, which then owns
    // it.
    PAppClient = new QWidget;
    PAppClient->setObjectName(QStringLiteral("PAppClient"));
    SAAppClient->setWidget(PAppClient);
    PAppBottom = new QWidget(PApplications);
    PAppBottom->setObjectName(QStringLiteral("PAppBottom"));
    PAppBottom->setFixedHeight(40);
    right->addWidget(SAAppClient, 1);
    right->addWidget(PAppBottom);
    middle->addLayout(right, 1);
    main->addLayout(middle, 1);

    PBottom = new QWidget(PApplications);
    PBottom->setObjectName(QStringLiteral("PBottom"));
    auto* bottom = new QHBoxLayout(PBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    StatusBar = new TVclStatusBar(4, kPanelWidth, PBottom);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    PStatus = new QWidget(PBottom);
    PStatus->setObjectName(QStringLiteral("PStatus"));
    PStatus->setFixedSize(60, 20);
    bottom->addWidget(StatusBar, 1);
    bottom->addWidget(PStatus);
    main->addWidget(PBottom);

    // The lambdas call the virtual handlers when the click comes, so an override in a derived
    // window is the one that runs.
    connect(BtClose, &QPushButton::clicked, this, [this] { BtCloseClick(); });
    connect(ILogo, &QToolButton::clicked, this, [this] { ILogoClick(); });

    // FormCreate
    SetCanClose(true);
    move(0, 0);
    Placed = false;
    if (TACommonZarvo* common = TACommonZarvo::Instance())
        setWindowTitle(common->VersionInfo.FileDescription + QStringLiteral(" - ") +
                       common->VersionInfo.LegalCopyright);
}

// Disabling the button covers one way out. The system's close box and calls to close() are stopped
// by closeEvent, which reads the same flag.
void TABasicForm::SetCanClose(bool may)
{
    MayClose = may;
    BtClose->setEnabled(may);
}

// The flag has to be set before the update, since ClientLeastWidth reads it: the least width then
// goes from 0 to 1272 - 250 = 1022.
void TABasicForm::KeepWideClient()
{
    mKeepsWideClient = true;
    UpdateClientLeast();
}

void TABasicForm::UpdateClientLeast()
{
    PAppClient->setMinimumWidth(ClientLeastWidth());
}

void TABasicForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The client's height in a window of the shown height: what the window's own rows leave it there.
    if (mKeepsWideClient && isVisible())
        PAppClient->setMinimumHeight(SAAppClient->height() + kShownHeight - height());
}

void TABasicForm::PlaceClient(int x, int width)
{
    SAAppClient->setGeometry(x, SAAppClient->y(), width, SAAppClient->height());
}

// Fixes the height, chooses the wide or narrow width range, then positions the window. On a screen
// that is too narrow it returns early, before the position and the user text are set.
void TABasicForm::FormShow()
{
    const QRect area = Vcl::WorkArea();
    // The window with its frame stays on the screen: as high and as wide as the screen lets it be, and a
    // smaller screen scrolls what the client cannot fit (the frame is known once the window has one).
    const QSize frame = frameGeometry().size() - geometry().size();
    // Example: a work area 768 high and a frame of 30 give min(770, 738) = 738. Minimum and
    // maximum get the same value, so the user cannot change the height.
    const int height = std::min(kShownHeight, area.height() - frame.height());
    setMinimumHeight(height);
    setMaximumHeight(height);
    const int room = area.width() - frame.width();
    // A client laid out for the wide screen only keeps that layout on a narrower one, and scrolls.
    if (area.width() > 1200 || (area.width() > 1000 && mKeepsWideClient))
    {
        mWideScreen = true;
        setMinimumWidth(std::min(1024, room));
        setMaximumWidth(std::min(1280, room));
    }
    else if (area.width() > 1000)
    {
        mWideScreen = false;
        setMinimumWidth(std::min(1024, room));
        setMaximumWidth(std::min(1024, room));
    }
    else
    {
        TAZarvoMsg message(this);
        message.ShowMsg(QGuiApplication::applicationDisplayName() +
                        QStringLiteral(" requires minimum resolution of 1024 x 786 to display properly."));
        // Closing from inside the show would leave the window half shown: it closes once the show is done.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    TACommonZarvo* common = TACommonZarvo::Instance();
    // The first show of a form puts the shared position back to the corner of the work area. Later
    // shows of the same form take up the position that the last hidden window left.
    if (!Placed)
    {
        Placed = true;
        move(area.topLeft());
        if (common)
        {
            common->SharedLeft = area.left();
            common->SharedTop = area.top();
        }
    }
    if (common)
    {
        move(common->SharedLeft, common->SharedTop);
        StatusBar->SetPanelText(0, QStringLiteral("User: ") + common->UserText);
    }
}

void TABasicForm::FormHide()
{
    if (TACommonZarvo* common = TACommonZarvo::Instance())
    {
        // x() and y() include the window frame, as move() expects, so passing the position on does
        // not make the windows drift.
        common->SharedLeft = x();
        common->SharedTop = y();
    }
}

void TABasicForm::BtCloseClick()
{
    close();
}

void TABasicForm::ILogoClick()
{
    if (TACommonZarvo* common = TACommonZarvo::Instance())
        common->ShowAbout(this);
}

void TABasicForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // They must not run FormShow, which would reset the state of a window that is already in use.
    // hideEvent filters in the same way.
    if (!event->spontaneous())
        FormShow();
}

void TABasicForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TABasicForm::closeEvent(QCloseEvent* event)
{
    if (!MayClose)
    {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
