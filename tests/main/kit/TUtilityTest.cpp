// The shared small functions: clamps, polygons, number texts, table export, list codecs, the vector
// clipboard and the colour chooser that keeps transparency.
#include "kit/TClipboardVectorPainter.h"
#include "kit/QtColorTriangle.h"
#include "kit/TColorDialog.h"
#include "kit/TColorPicker.h"
#include "kit/TColorPickerDialog.h"
#include "kit/TDialogRunner.h"
#include "kit/TTemporaryResize.h"
#include "kit/TUtility.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

// Calls the shared helpers with small literal inputs and compares whole results, so a change in
// any separator, rounding rule or fallback shows up. The later tests follow objects with a
// lifetime: a temporary resize, a painter whose picture is read from the clipboard after it is
// destroyed, and a colour dialog answered by a handler instead of a user.
TEST(Utility, PointsAndRectanglesStayInside)
{
    const QRect r(0, 0, 100, 100);
    // The integer version stops at 98 for a rectangle 100 wide, while the floating point one below
    // reaches the edge value 100.
    EXPECT_EQ(constrainPoint(QPoint(150, 50), r), QPoint(98, 50));
    EXPECT_EQ(constrainPoint(QPoint(-3, 120), r), QPoint(0, 98));
    EXPECT_EQ(constrainPoint(QPoint(40, 60), r), QPoint(40, 60));
    EXPECT_EQ(constrainPointF(QPointF(150.5, -2), QRectF(0, 0, 100, 100)), QPointF(100, 0));
    EXPECT_EQ(constrainRectF(QRectF(90.5, -4, 20, 20), QRectF(0, 0, 100, 100)), QRectF(80, 0, 20, 20));
    EXPECT_FLOAT_EQ(distance(QPointF(0, 0), QPointF(3, 4)), 5.0f);
}

TEST(Utility, SimplePolygons)
{
    // Simple means that no two edges cross; neighbours sharing a corner do not count. In the
    // bow-tie the two diagonals meet at 5, 5. In the last case the edge from 10, 10 to 5, -5 cuts
    // the first edge at an x of about 6.7.
    const struct
    {
        const char* what;
        QPolygonF polygon;
        bool simple;
    } cases[] = {
        {"bow-tie", QPolygonF({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), false},
        {"square", QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), true},
        {"triangle", QPolygonF({{0, 0}, {10, 0}, {5, 10}}), true},
        {"an edge crosses a later one", QPolygonF({{0, 0}, {10, 0}, {10, 10}, {5, -5}, {0, 10}}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSimplePolygon(c.polygon), c.simple) << c.what;
}

TEST(Utility, ImageAlphaChangesOnlyPixelsAboveTheThreshold)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(10, 20, 30, 5));
    image.setPixel(1, 0, qRgba(40, 50, 60, 200));
    // An alpha of 300 is limited to 255. The pixel with alpha 5 is not above the threshold of 10
    // and stays as it is.
    setImageAlpha(image, 300, 10);
    EXPECT_EQ(image.pixel(0, 0), qRgba(10, 20, 30, 5));
    EXPECT_EQ(image.pixel(1, 0), qRgba(40, 50, 60, 255));
    setImageAlpha(image, 7, -1); // unsigned: nothing is above
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 255);
}

TEST(Utility, NumberTexts)
{
    // Floating point values from 10000 up, and small ones such as 0.0005, turn to exponents, while
    // zero does not. Integers and texts pass through without decimals.
    const struct
    {
        QVariant value;
        const char* text;
    } cases[] = {
        {0.0005, "5.00E-04"}, {0.0, "0.00"},     {9999.5, "9999.50"}, {10000.0, "1.00E+04"},
        {42, "42"},           {-12.5, "-12.50"}, {12345.0, "1.23E+04"}, {QString("n/a"), "n/a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(variantToText(c.value), c.text) << c.text;

    // Digits are cut, not rounded: 0.987654321 to four decimals gives 0.9876, where rounding would
    // give 0.9877. Short fractions are not padded, zero decimals leave the text alone, and a long
    // whole number turns to an exponent.
    const struct
    {
        const char* text;
        int decimals;
        const char* result;
    } cut[] = {
        {"3.14159", 2, "3.14"}, {"12345678", 2, "1.23e+07"}, {"2.5", 3, "2.5"},
        {"3.14159", 0, "3.14159"}, {"100", 2, "100"}, {"0.987654321", 4, "0.9876"},
    };
    for (const auto& c : cut)
        EXPECT_EQ(truncateDecimals(c.text, c.decimals), c.result) << c.text;
}

TEST(Utility, CsvQuotingAndCaseInsensitiveLists)
{
    // A quote, a comma or a line break puts the text in quotes, and quotes inside are doubled.
    EXPECT_EQ(csvQuote("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(csvQuote("a,b"), "\"a,b\"");
    EXPECT_EQ(csvQuote("line\r\n"), "\"line\r\n\"");
    EXPECT_EQ(csvQuote("plain text"), "plain text");
    // A text a spreadsheet would run as a formula is shielded, a number is not; either reads back unchanged.
    const struct
    {
        const char* text;
        const char* cell;
    } shields[] = {{"=1+1", "'=1+1"}, {"+a", "'+a"}, {"-a", "'-a"}, {"@a,b", "\"'@a,b\""}, {"-2.5", "-2.5"},
                   {"+3", "+3"}, {"---", "---"}, {"'=a", "''=a"}, {"'a", "'a"}, {"''", "'''"},        {"'", "'"}};
    for (const auto& s : shields)
    {
        EXPECT_EQ(csvQuote(QString::fromLatin1(s.text)), QString::fromLatin1(s.cell)) << s.text;
        // Text that already looks shielded gets one more apostrophe. Otherwise '=a would be stored
        // just like a shielded =a and would lose its own apostrophe on reading.
        EXPECT_EQ(csvUnshield(csvShield(QString::fromLatin1(s.text))), QString::fromLatin1(s.text)) << s.text;
    }

    QStringList list{"CD4", "cd8", "Cd4", "FSC"};
    // Cd4 at index 2 matches as well; the first match is returned.
    EXPECT_EQ(indexOfCaseInsensitive(list, "cd4"), 0);
    EXPECT_EQ(indexOfCaseInsensitive(list, "ssc"), -1);
    // Removes both spellings, CD4 and Cd4, not just the first.
    removeAllCaseInsensitive(list, "cD4");
    EXPECT_EQ(list, (QStringList{"cd8", "FSC"}));
}

TEST(Utility, TablesBecomeTabSeparatedTextWithoutHiddenColumns)
{
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({"Well", "Count", "Mean, FL1"});
    model.setVerticalHeaderLabels({"1", "2"});
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            model.setItem(r, c, new QStandardItem(QString("r%1c%2").arg(r).arg(c)));
    // The cells are separated by tabs, yet the comma in the last header still brings the quotes.
    // Every row, the last one included, ends with a line break.
    EXPECT_EQ(modelToText(&model, false, true), "Well\tCount\t\"Mean, FL1\"\nr0c0\tr0c1\tr0c2\nr1c0\tr1c1\tr1c2\n");
    EXPECT_EQ(modelToText(&model, true, false), "1\tr0c0\tr0c1\tr0c2\n2\tr1c0\tr1c1\tr1c2\n");
    EXPECT_EQ(modelToText(nullptr, true, true), "");

    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(0, true);
    EXPECT_EQ(tableViewToText(&view, false, true), "Count\t\"Mean, FL1\"\nr0c1\tr0c2\nr1c1\tr1c2\n");
    // With both kinds of header the first line starts with an empty cell above the row labels,
    // hence the leading tab.
    EXPECT_EQ(tableViewToText(&view, true, true), "\tCount\t\"Mean, FL1\"\n1\tr0c1\tr0c2\n2\tr1c1\tr1c2\n");
}

TEST(Utility, ListCodecsReadBackWhatTheyWrote)
{
    // An empty text is an empty list, not a list with one empty entry.
    EXPECT_EQ(splitListString(""), QStringList());
    EXPECT_EQ(splitListString("one"), QStringList{"one"});
    // The separator is two bars, a line break and two bars. The empty middle entry leaves two
    // separators side by side, and it has to survive the split.
    EXPECT_EQ(joinListString({"a", "", "b"}), "a||\n||||\n||b");
    EXPECT_EQ(splitListString("a||\n||||\n||b"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(stringToIntList(intListToString({3, -7, 0})), (QList<int>{3, -7, 0}));
    // An entry that is no number becomes 0 and is not dropped, so the others keep their positions.
    EXPECT_EQ(stringToIntList(joinListString({"4", "x"})), (QList<int>{4, 0}));
    // Fractions survive the round trip.
    EXPECT_EQ(stringToFloatList(floatListToString({2.75f, -2.7f, 1.5f, 1.0e-7f})),
              (QList<float>{2.75f, -2.7f, 1.5f, 1.0e-7f}));
    // Floats are written with six significant digits, so 1234567 is shortened and would not read
    // back exactly. The values in the round trip above need fewer digits.
    EXPECT_EQ(floatListToString({2.75f, 1234567.0f}), "2.75||\n||1.23457e+06");
    EXPECT_EQ(stringToFloatList(joinListString({"x"})), QList<float>{0.0f});
}

TEST(Utility, TemporaryResizeRestoresOnlyWhenAsked)
{
    QWidget w;
    w.resize(200, 100);
    {
        TTemporaryResize resize(&w, QSize(800, 600));
        EXPECT_EQ(w.size(), QSize(800, 600));
    }
    // Leaving the scope does not undo the resize; only restore does.
    EXPECT_EQ(w.size(), QSize(800, 600));
    // Remembers 800 by 600, the size at this moment, not the 200 by 100 from the start.
    TTemporaryResize resize(&w, QSize(50, 50));
    resize.restore();
    EXPECT_EQ(w.size(), QSize(800, 600));
}

TEST(Utility, TheVectorClipboardHoldsSvgAndABitmap)
{
    // Emptied first, so that whatever is found below was put there by the painter.
    QGuiApplication::clipboard()->clear();
    {
        TClipboardVectorPainter painter(QSize(120, 80));
        painter.fillRect(QRect(10, 10, 50, 30), Qt::red);
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray svg = data->data(TClipboardVectorPainter::svgMimeType);
    EXPECT_TRUE(svg.contains("<svg")) << svg.left(200).constData();
    const QImage image = qvariant_cast<QImage>(data->imageData());
    ASSERT_EQ(image.size(), QSize(120, 80));
    EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(Qt::red));
    // A pixel nobody painted is white in the bitmap.
    EXPECT_EQ(QColor(image.pixel(100, 70)), QColor(Qt::white));
}

TEST(Utility, AChosenColourKeepsTheStartingTransparency)
{
    const QColor start(0, 0, 255, 128);
    // A new colour picked at full opacity takes over the starting alpha of 128. If only the alpha
    // differs, the picked 40 counts, and a result of 0 returns the starting colour whatever was
    // picked.
    const struct
    {
        const char* what;
        QColor picked;
        int result;
        QColor expected;
    } cases[] = {
        {"new colour", QColor(Qt::green), 1, QColor(0, 255, 0, 128)},
        {"only alpha changed", QColor(0, 0, 255, 40), 1, QColor(0, 0, 255, 40)},
        {"cancelled", QColor(Qt::green), 0, start},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QString title;
        // Receives the dialog request in place of a user: it sets the colour on the dialog's own
        // picker, and the number it returns acts as the dialog's result. It is replaced on each
        // pass, as it refers to that pass's case and title.
        TScopedDialogHandler handler(
            [&](TDialogRunner::Request& request)
            {
                title = request.title;
                // The user picks in the picker's triangle.
                static_cast<TColorPickerDialog*>(request.dialog)->mColorPicker->mColorTriangle->setColor(c.picked);
                return c.result;
            });
        EXPECT_EQ(TColorDialog::getColor(start, nullptr, "Select Fill Color", QColorDialog::ShowAlphaChannel),
                  c.expected);
        EXPECT_EQ(title, "Select Fill Color");
    }
}
