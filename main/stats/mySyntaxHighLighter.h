// Colours the [[stat]] fields of a statistics text, line by line.
#pragma once

#include <QSyntaxHighlighter>

class mySyntaxHighLighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit mySyntaxHighLighter(QTextDocument* document);

protected:
    void highlightBlock(const QString& text) override;
};
