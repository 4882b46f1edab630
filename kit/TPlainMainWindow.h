// The main window's services over a plain widget, for headless runs, tools and tests: it is the registered
// main window while it lives, remembers the last folder, has no printer and answers the CSV question with
// no file. A plot area with its plate-view cell is made on request, for the grid layouts.
#pragma once

#include "kit/TMainWindowServices.h"

#include <QSize>
#include <QWidget>

class TAspectRatioWidget;

class TPlainMainWindow : public TMainWindowServices
{
public:
    TPlainMainWindow();
    ~TPlainMainWindow() override;

    TPlainMainWindow(const TPlainMainWindow&) = delete;
    TPlainMainWindow& operator=(const TPlainMainWindow&) = delete;

    // Sizes the window and fills it with a plot area holding an empty plate-view cell.
    void addPlotArea(QSize size);
    TAspectRatioWidget* plateCell() const { return mPlateCell; }

    QWidget* window() override { return &mWindow; }
    QPrinter* printer() override { return nullptr; }
    QPalette menuBarPalette() const override { return mWindow.palette(); }
    QString lastDirectory() const override { return mLastDirectory; }
    void setLastDirectory(const QString& folder) override { mLastDirectory = folder; }
    void askExportCsvFileName(QString& fileName) override { fileName.clear(); }
    QWidget* plotArea() override { return mPlotArea; }
    QWidget* plateViewCell() override;

private:
    QWidget mWindow;
    QWidget* mPlotArea = nullptr;
    TAspectRatioWidget* mPlateCell = nullptr;
    QString mLastDirectory;
    TMainWindowServices* mPrevious = nullptr;
};
