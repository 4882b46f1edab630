/*
 * Shows a table whose row and column labels can be changed in place by one editor widget that
 * moves between the two headers. A double click on a header section reaches that header's slot,
 * which checks its flag, works out the section's rectangle and hands over to editHeader. The
 * editor then reports a new label or a cancellation back to this class, which stores the label in
 * the model and hides the editor. Connections to the editor last for one edit, so each path in and
 * out goes through disconnectEditor.
 */
#include "stats/TTableWidgetWithEditableHeaders.h"

#include "stats/THeaderEditor.h"

#include <QHeaderView>

// The editor starts with no parent and hidden; editHeader gives it a header as parent when an edit
// begins. Until then the destructor is what frees it.
TTableWidgetWithEditableHeaders::TTableWidgetWithEditableHeaders(QWidget* parent)
    : QTableWidget(parent)
    , mHeaderEditor(new THeaderEditor)
{
    mHeaderEditor->hide();
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &TTableWidgetWithEditableHeaders::slotHorizontalHeaderDoubleClicked);
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &TTableWidgetWithEditableHeaders::slotVerticalHeaderDoubleClicked);
}

// The editor may sit in one of the headers; it goes before them.
TTableWidgetWithEditableHeaders::~TTableWidgetWithEditableHeaders()
{
    disconnect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
               &TTableWidgetWithEditableHeaders::slotHorizontalHeaderDoubleClicked);
    disconnect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
               &TTableWidgetWithEditableHeaders::slotVerticalHeaderDoubleClicked);
    // The pointer is null when a header was deleted together with the editor inside it, and
    // nothing is left to free.
    if (!mHeaderEditor)
        return;
    disconnectEditor();
    mHeaderEditor->hide();
    delete mHeaderEditor;
}

QString TTableWidgetWithEditableHeaders::tableText() const
{
    const QHeaderView* columns = horizontalHeader();
    const QHeaderView* rows = verticalHeader();
    QString text;
    for (int visual = 0; visual < columnCount(); ++visual)
    {
        if (visual > 0)
            text += QLatin1Char('\t');
        text += model()->headerData(columns->logicalIndex(visual), Qt::Horizontal, Qt::DisplayRole).toString();
    }
    text += QLatin1Char('\n');
    for (int visualRow = 0; visualRow < rowCount(); ++visualRow)
    {
        const int row = rows->logicalIndex(visualRow);
        for (int visual = 0; visual < columnCount(); ++visual)
        {
            if (visual > 0)
                text += QLatin1Char('\t');
            // A cell that was never given an item is a null pointer: it adds no text, but its tab
            // is already written, so the columns stay aligned.
            if (const QTableWidgetItem* cell = item(row, columns->logicalIndex(visual)))
                text += cell->text();
        }
        text += QLatin1Char('\n');
    }
    return text;
}

void TTableWidgetWithEditableHeaders::slotSetHorizontalHeaderEditable(bool editable)
{
    mHorizontalEditable = editable;
}

void TTableWidgetWithEditableHeaders::slotSetVerticalHeaderEditable(bool editable)
{
    mVerticalEditable = editable;
}

// The rectangles are in the header's own coordinates, so they follow its scroll offset.
void TTableWidgetWithEditableHeaders::slotHorizontalHeaderDoubleClicked(int columnIndex)
{
    if (!mHorizontalEditable)
        return;
    const QHeaderView* header = horizontalHeader();
    // A section at position 200 in a header scrolled by 50 starts at 200 - 50 - 1 = 149.
    const QRect rectangle(header->sectionPosition(columnIndex) - header->offset() - 1, -1,
                          header->sectionSize(columnIndex), header->height());
    editHeader(columnIndex, Qt::Horizontal, rectangle);
}

void TTableWidgetWithEditableHeaders::slotVerticalHeaderDoubleClicked(int rowIdx)
{
    if (!mVerticalEditable)
        return;
    const QHeaderView* header = verticalHeader();
    const QRect rectangle(-1, header->sectionPosition(rowIdx) - header->offset() - 1, header->width(),
                          header->sectionSize(rowIdx));
    editHeader(rowIdx, Qt::Vertical, rectangle);
}

void TTableWidgetWithEditableHeaders::editHeader(int section, Qt::Orientation orientation, const QRect& rectangle)
{
    if (!mHeaderEditor)
        mHeaderEditor = new THeaderEditor;
    QString label = model()->headerData(section, orientation, Qt::DisplayRole).toString();
    if (label.isEmpty())
        label = QStringLiteral(" ");
    // Connections left from an edit that neither completed nor was cancelled go first; otherwise
    // one new label would be reported twice.
    disconnectEditor();
    // QWidget::setParent hides the widget, so show() has to come after this even if the editor was
    // visible in the other header.
    mHeaderEditor->setParent(orientation == Qt::Horizontal ? horizontalHeader() : verticalHeader());
    mHeaderEditor->setGeometry(rectangle);
    mHeaderEditor->setHeader(orientation, section, label);
    connect(mHeaderEditor, &THeaderEditor::signalUpdateHeader, this,
            &TTableWidgetWithEditableHeaders::slotHeaderEditingComplete);
    connect(mHeaderEditor, &THeaderEditor::signalEditingCancelled, this,
            &TTableWidgetWithEditableHeaders::slotHeaderEditingCancelled);
    mHeaderEditor->show();
    mHeaderEditor->setFocus();
    mHeaderEditor->selectAll();
}

// The model gets the label before the signal goes out, so a receiver that reads the header finds
// the new text.
void TTableWidgetWithEditableHeaders::slotHeaderEditingComplete(QString newValue, int section,
                                                                Qt::Orientation orientation)
{
    model()->setHeaderData(section, orientation, newValue, Qt::DisplayRole);
    emit signalHeaderValueChanged(orientation, section, newValue);
    // The editor is disconnected before it is hidden, so whatever it emits on losing focus does
    // not reach this slot again.
    disconnectEditor();
    if (mHeaderEditor)
        mHeaderEditor->hide();
}

void TTableWidgetWithEditableHeaders::slotHeaderEditingCancelled()
{
    disconnectEditor();
    if (mHeaderEditor)
        mHeaderEditor->hide();
}

// The two null arguments cover every signal of the editor and every slot of this object;
// connections of other receivers stay.
void TTableWidgetWithEditableHeaders::disconnectEditor()
{
    if (mHeaderEditor)
        disconnect(mHeaderEditor, nullptr, this, nullptr);
}
