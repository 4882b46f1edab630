// Paints printouts page by page on a printer through one painter, with the page layout's header and footer
// on every page.
#pragma once

#include <QList>

class QPagedPaintDevice;
class QPainter;
class QTableView;
class TPrintPageLayoutHelper;

class TPrintHelper
{
public:
    TPrintHelper(QPagedPaintDevice* device, const TPrintPageLayoutHelper* layout);
    virtual ~TPrintHelper();

    // Prints the view's model with measured column widths, leaving out hidden rows and columns and eliding
    // long cells. page counts from 1; below 1 prints all pages. With firstColumnAsRowHeader, column 0 stands
    // at the left of every page in place of the vertical header. False when nothing could be painted.
    virtual bool printTableView(const QTableView* view, int page, bool firstColumnAsRowHeader);

    int pageCount() const { return mPageCount; }

private:
    QPagedPaintDevice* mDevice = nullptr;
    const TPrintPageLayoutHelper* mLayout = nullptr;
    int mPageCount = 0;
};
