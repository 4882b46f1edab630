// Small functions the whole main program shares: geometry clamps, number formatting, table export and the
// codecs that keep a list in one text value.
#pragma once

#include "kit/TCsvText.h"

#include <QDir>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class QStandardItemModel;

class QAbstractItemModel;
class QFontMetrics;
class QImage;
class QPainter;
class QTableView;

// Geometry (constrainRect is with the screen fitting).
QPoint constrainPoint(QPoint p, const QRect& r);
QRectF constrainRectF(QRectF r, const QRectF& bounds);
QPointF constrainPointF(QPointF p, const QRectF& r);
float distance(const QPointF& a, const QPointF& b);
bool isSimplePolygon(const QPolygonF& polygon);
void setImageAlpha(QImage& image, int alpha, int threshold);

// Application.
QString applicationVersionText();
QString applicationDir();
QDir documentsDir();
void initDocumentsDir();
// The folder when it exists, else the documents folder: where a file dialog may start.
QString existingFolderOr(const QString& folder);

// Numbers in tables and plots.
QString formatFixed(double value);
QString formatScientific(double value);
QString variantToText(const QVariant& value);
QString truncateDecimals(const QString& text, int decimals);
// Draws numbers so that the decimal points of one column line up offset pixels from the left edge.
void drawNumberText(QPainter& painter, QRect rect, const QString& text, int offset);
void drawVariant(QPainter& painter, const QRect& rect, const QVariant& value, int offset);
int maxLineWidth(const QFontMetrics& metrics, const QString& text);

// Tables and text.
QString modelToText(const QAbstractItemModel* model, bool rowHeaders, bool columnHeaders);
QString tableViewToText(const QTableView* view, bool rowHeaders, bool columnHeaders);
// Rows below the Show row carry blank headers, so the row numbers the view would draw stay out of the way.
void blankRowHeaders(QStandardItemModel* model);
// The size that shows a table view's every row and column with its headers, grid lines included.
QSize tableContentsSize(const QTableView* view);
int indexOfCaseInsensitive(const QStringList& list, const QString& text);
void removeAllCaseInsensitive(QStringList& list, const QString& text);

// Lists kept in one text value, joined with the list separator.
QString joinListString(const QStringList& list);
QStringList splitListString(const QString& text);
QString intListToString(const QList<int>& list);
QString floatListToString(const QList<float>& list);
QList<int> stringToIntList(const QString& text);
QList<float> stringToFloatList(const QString& text);
