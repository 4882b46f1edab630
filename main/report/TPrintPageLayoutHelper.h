// The page header and footer of printouts: a title, a multi-line header text and the print date at the top,
// "Page %d" at the bottom.
#pragma once

#include <QDate>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

class TPrintPageLayoutHelper
{
public:
    TPrintPageLayoutHelper();
    virtual ~TPrintPageLayoutHelper();

    QString title() const { return mTitle; }
    void setTitle(const QString& title) { mTitle = title; }
    QString headerText() const { return mHeaderText; }
    // Printed under the title on every page; the header grows with its lines.
    void setHeaderText(const QString& text) { mHeaderText = text; }
    QDate date() const { return mDate; }
    void setDate(const QDate& date) { mDate = date; }

    // The part of the page left for the body once header and footer are drawn.
    virtual QRect bodyRect(QPainter& painter, const QRect& page) const;
    virtual void paintHeader(QPainter& painter, const QRect& page) const;
    virtual void paintFooter(QPainter& painter, const QRect& page, int pageNumber) const;

private:
    int headerHeight(QPainter& painter) const;
    int footerHeight(QPainter& painter) const;

    QString mTitle;
    QString mHeaderText;
    QDate mDate;
    QFont mTitleFont;
    QFont mTextFont;
};
