// Paints one printout on a printer through one painter: counts and starts pages with the page layout's
// header and footer, gives the rectangle content may use, splits it into bands or a grid of cells and prints
// a table view block by block across pages. TPrintHelperPlus adds a caption line under the header and one
// above the footer of every page.
#pragma once

#include <QFont>
#include <QList>
#include <QPainter>
#include <QRect>
#include <QString>

class QPrinter;
class QTableView;
class TPrintPageLayoutHelper;

class TPrintHelper
{
public:
    // The painter begins on the printer here and ends with this object; the layout may be null (no header
    // and footer).
    TPrintHelper(QPrinter* device, TPrintPageLayoutHelper* layout);
    virtual ~TPrintHelper();
    TPrintHelper(const TPrintHelper&) = delete;
    TPrintHelper& operator=(const TPrintHelper&) = delete;

    virtual int pageNumber();
    virtual void newPage();
    virtual void setPageCursor(int cursor);
    virtual int pageCursor();
    virtual QPainter* painter();
    virtual QPrinter* printer();
    virtual QRect pageRect();
    virtual int headerFooterPage();
    virtual void setHeaderFooterPage(int page);
    // onlyPage below 1 draws every page; otherwise only the blocks on that page, pages counted all the same.
    virtual void printTableView(QTableView* view, int onlyPage, bool firstColumnIsRowHeader);
    virtual QList<QRect> pageBands(int count);
    virtual QList<QRect> gridCells(const QRect& area, int count, int rows);

protected:
    // Whether the page with this number gets header and footer.
    bool pageHasHeaderFooter(int page) const;
    // The page rectangle without the captions of the derived helper.
    QRect basePageRect();

    int mPageCount = 0;
    int mPageCursor = 0;
    QPainter mPainter;
    QPrinter* mDevice = nullptr;
    TPrintPageLayoutHelper* mLayout = nullptr;
    int mHeaderFooterPage = -1;
};

class TPrintHelperPlus : public TPrintHelper
{
public:
    TPrintHelperPlus(QPrinter* device, TPrintPageLayoutHelper* layout);

    void setTitle(const QString& title) { mTitle = title; }
    void setFootnote(const QString& footnote) { mFootnote = footnote; }
    QString title() const { return mTitle; }
    QString footnote() const { return mFootnote; }

    void newPage() override;
    QRect pageRect() override;

private:
    int textHeight(const QFont& font, const QString& text);

    QFont mTitleFont;
    QFont mFootnoteFont;
    QString mTitle;
    QString mFootnote;
};
