/*
 * Registers itself as the main window's services on construction and hands the registration back
 * on destruction. The plot area and its cell belong to the plain window member through Qt's parent
 * chain, so they go with it.
 */
#include "kit/TPlainMainWindow.h"

#include "kit/TAspectRatioWidget.h"

// The window registered before comes back when this one goes.
TPlainMainWindow::TPlainMainWindow()
    : mPrevious(TMainWindowServices::instance())
{
    setInstance(this);
}

TPlainMainWindow::~TPlainMainWindow()
{
    // A window registered after this one stays registered.
    if (TMainWindowServices::instance() == this)
        setInstance(mPrevious);
}

void TPlainMainWindow::addPlotArea(QSize size)
{
    mWindow.resize(size);
    // Later calls only resize, so pointers already handed out stay valid.
    if (!mPlotArea)
    {
        mPlotArea = new QWidget(&mWindow);
        mPlateCell = new TAspectRatioWidget(mPlotArea);
    }
    mPlotArea->setGeometry(0, 0, size.width(), size.height());
}

QWidget* TPlainMainWindow::plateViewCell()
{
    return mPlateCell;
}
