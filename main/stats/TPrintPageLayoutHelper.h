// The page header and footer of printouts: print date, program title and header text lines at the top, a
// fixed footer text and "Page %d" at the bottom; or, with the custom flags, requests to a listener that
// paints its own header or footer. Reserves their space around the page content.
#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class TPrintHelper;

class TPrintPageLayoutHelper : public QObject
{
    Q_OBJECT
public:
    TPrintPageLayoutHelper();
    ~TPrintPageLayoutHelper() override;

    // Stores the text (lines split at "\n") and makes the header tall enough for its lines.
    void setHeaderText(const QString& text);

    virtual void printHeader(TPrintHelper& helper);
    virtual void printFooter(TPrintHelper& helper);
    // What is left of the printer's page for content; null without a printer.
    virtual QRect contentRect(TPrintHelper& helper);

    // The footer's fixed text at its left.
    static QString footerText();

    QString title;
    QString headerText;
    QString printDate;
    int headerHeight = 70;
    int footerHeight = 15;
    int headerGap = 10;
    int footerGap = 10;
    bool customHeader = false;
    bool customFooter = false;

signals:
    void signalPrintHeader(TPrintHelper& helper);
    void signalPrintFooter(TPrintHelper& helper);
};
