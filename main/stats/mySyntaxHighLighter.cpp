#include "stats/mySyntaxHighLighter.h"

#include "stats/TStatTextEdit.h"

mySyntaxHighLighter::mySyntaxHighLighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
{
}

// No block state is ever set, so each line starts outside a field: a field broken over two lines stays
// uncoloured, although the editor still treats it as one unit.
void mySyntaxHighLighter::highlightBlock(const QString& text)
{
    for (const TStatTextEdit::Span& span : TStatTextEdit::fieldSpans(text, previousBlockState()))
        setFormat(span.first, span.second - span.first, QColor(Qt::blue));
}
