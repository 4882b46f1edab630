// The picture item: its stored PNG, pasting, dropping, copying and drawing.
#include "report/TWidgetCreatorImage.h"
#include "report/TTemplateLayout.h"
#include "report/TTemplateWorkspace.h"

#include "kit/TImageWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace
{
// A workspace with the picture kind registered. The workspace is declared first because the kind
// is built with its address, and it is destroyed last. Each object has its own workspace, so a
// test can use two of them to write a layout and read it back.
struct Pictures
{
    Pictures() : kind(&workspace, QStringLiteral("Picture")) { workspace.addWidgetCreator(&kind); }

    TTemplateLayoutItem* create(const TPropertyMap& properties = {})
    {
        return workspace.createItem(QStringLiteral("QImage"), properties);
    }

    // The cast is not checked, so this is for items whose widget is a TImageWidget, such as those
    // made by create.
    static QImage shown(TTemplateLayoutItem* item)
    {
        return qobject_cast<TImageWidget*>(item->widget())->image();
    }

    // Compares the exact text of the action and gives null if there is none. Tests that trigger
    // the result at once rely on it being there.
    static QAction* action(TTemplateLayoutItem* item, const QString& text)
    {
        for (QAction* a : item->widget()->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    TTemplateWorkspace workspace;
    TWidgetCreatorImage kind;
};

// One colour throughout, so a check at a single pixel is enough to recognise the picture.
QImage picture(const QColor& colour, int width = 20, int height = 10)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Calls the kind's handler directly with the item to drop on. The event does not own the data, so
// the caller must keep it alive during the call and delete it afterwards.
void drop(TWidgetCreatorImage& kind, TTemplateLayoutItem* item, QMimeData* data)
{
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    kind.itemDropEvent(item, &event);
}
} // namespace

TEST(PictureItem, ANewItemFitsAndCentresItsPictureAndStoresNoPicture)
{
    Pictures f;
    TTemplateLayoutItem* item = f.create();
    // An item without a picture lacks the property altogether, yet the kind still names it, as the
    // last of its properties.
    EXPECT_FALSE(item->hasProperty("ImageData"));
    EXPECT_EQ(item->stringProperty("ResizeToFit.bool"), "true");
    // 132 is the number for Qt::AlignCenter: 4 for horizontal plus 128 for vertical centring.
    EXPECT_EQ(item->stringProperty("FixedAspectRatioAlignment"), "132");
    EXPECT_EQ(f.kind.propertyNames(item).last(), "ImageData");
    ASSERT_NE(Pictures::action(item, "Copy"), nullptr);
    ASSERT_NE(Pictures::action(item, "Paste"), nullptr);
}

TEST(PictureItem, APastedPictureIsStoredAsHexadecimalPngAndComesBackFromTheLayoutFile)
{
    Pictures f;
    TTemplateLayoutItem* item = f.create();
    f.workspace.slotSelectItem(0);
    QApplication::clipboard()->setImage(picture(Qt::red));
    Pictures::action(item, "Paste")->trigger();
    const QString hex = item->stringProperty("ImageData");
    ASSERT_FALSE(hex.isEmpty());
    // These are the eight bytes that open a PNG file, two digits to a byte.
    EXPECT_TRUE(hex.startsWith("89504e470d0a1a0a")) << hex.left(16).toStdString();
    EXPECT_EQ(hex, hex.toLower());

    // An independent reader: Python's bytes.fromhex gives a PNG of the same size.
    const QString python = QStringLiteral("/usr/bin/python3");
    // The outside check runs where this interpreter exists and is skipped elsewhere.
    if (QFile::exists(python))
    {
        QProcess check;
        // In a PNG the width and height follow the 8 signature bytes, a 4 byte length and a 4 byte
        // chunk type. They are therefore bytes 16 to 23, as two big-endian 32 bit numbers.
        check.start(python, {"-c", "import struct,sys; b=bytes.fromhex(sys.stdin.read()); "
                                   "assert b[:8]==b'\\x89PNG\\r\\n\\x1a\\n'; "
                                   "print(*struct.unpack('>II', b[16:24]))"});
        ASSERT_TRUE(check.waitForStarted());
        check.write(hex.toLatin1());
        // The script reads its input to the end. Without closing the channel it would wait for
        // more and never finish.
        check.closeWriteChannel();
        ASSERT_TRUE(check.waitForFinished());
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
        EXPECT_EQ(check.readAllStandardOutput().trimmed(), "20 10");
    }

    QString xml;
    f.workspace.slotExportToXml(xml);
    // A second workspace, so the picture can have come from the XML alone.
    Pictures again;
    again.workspace.slotImportFromXml(xml);
    ASSERT_EQ(again.workspace.templateLayout()->count(), 1);
    const QImage loaded = Pictures::shown(again.workspace.itemAt(0));
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.size(), QSize(20, 10));
    EXPECT_EQ(loaded.pixelColor(3, 3), QColor(Qt::red));
}

TEST(PictureItem, PastingWithoutAPictureKeepsTheOneTheItemHas)
{
    Pictures f;
    TTemplateLayoutItem* item = f.create();
    f.kind.setItemImage(item, picture(Qt::blue));
    const QString before = item->stringProperty("ImageData");
    // Replaces whatever an earlier test left on the clipboard, which all tests of the process
    // share, with something that is no picture.
    QApplication::clipboard()->setText("no picture");
    Pictures::action(item, "Paste")->trigger();
    // A paste that finds no picture must not clear the stored one.
    EXPECT_EQ(item->stringProperty("ImageData"), before);
    EXPECT_FALSE(Pictures::shown(item).isNull());
}

TEST(PictureItem, ADropGoesIntoTheItemDroppedOnNotTheSelectedOne)
{
    Pictures f;
    TTemplateLayoutItem* selected = f.create();
    TTemplateLayoutItem* target = f.create();
    f.workspace.slotSelectItem(0);
    // Makes sure that the other item really is the selected one, or the test would prove nothing.
    ASSERT_EQ(f.kind.selectedItem(), selected);
    auto* data = new QMimeData;
    data->setImageData(picture(Qt::green));
    drop(f.kind, target, data);
    delete data;
    EXPECT_FALSE(selected->hasProperty("ImageData"));
    ASSERT_TRUE(target->hasProperty("ImageData"));
    EXPECT_EQ(Pictures::shown(target).pixelColor(1, 1), QColor(Qt::green));
}

TEST(PictureItem, DroppedFilesGiveTheFirstThatLoadsAndNoPictureKeepsTheOldOne)
{
    Pictures f;
    TTemplateLayoutItem* item = f.create();
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.png");
    // Has a picture's extension but no picture in it, so the content has to decide and not the
    // name.
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    const QString png = dir.filePath("logo.png");
    ASSERT_TRUE(picture(Qt::yellow, 7, 5).save(png));

    auto* data = new QMimeData;
    // The file that cannot be read comes first, so the drop has to go on to the second one. Its
    // size of 7 by 5 tells which was loaded.
    data->setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(png)});
    drop(f.kind, item, data);
    EXPECT_EQ(Pictures::shown(item).size(), QSize(7, 5));
    const QString stored = item->stringProperty("ImageData");

    // With no readable file left the item keeps what it had.
    data->setUrls({QUrl::fromLocalFile(text)});
    drop(f.kind, item, data);
    delete data;
    EXPECT_EQ(item->stringProperty("ImageData"), stored);

    // Only pictures and files are taken.
    QMimeData plain;
    plain.setText("text");
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
    f.kind.itemDragEnterEvent(item, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST(PictureItem, CopyWithoutAPictureLeavesTheClipboardAlone)
{
    Pictures f;
    TTemplateLayoutItem* empty = f.create();
    TTemplateLayoutItem* full = f.create();
    f.kind.setItemImage(full, picture(Qt::red));
    QApplication::clipboard()->setText("kept");
    // Copying from an item without a picture must not empty the clipboard or put a null picture
    // there.
    Pictures::action(empty, "Copy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    Pictures::action(full, "Copy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(20, 10));
}

TEST(PictureItem, WithoutFittingASmallPictureIsPrintedAtItsOwnSizeInTheCentre)
{
    Pictures f;
    TTemplateLayoutItem* item = f.create({{"ResizeToFit.bool", "false"}});
    item->widget()->resize(100, 60);
    f.kind.setItemImage(item, picture(Qt::red));
    QImage page(100, 60, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        // The painter lives in its own block, so it has finished before the page is read or filled
        // again.
        QPainter painter(&page);
        f.kind.printItem(&painter, item);
    }
    // The picture of 20 by 10 is centred on 100 by 60: (100 - 20) / 2 = 40 and (60 - 10) / 2 = 25.
    // It covers x 40 to 59 and y 25 to 34. The two red points are its opposite corners, and the
    // white ones lie one pixel beyond an edge.
    EXPECT_EQ(page.pixelColor(40, 25), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(59, 34), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(39, 25), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(60, 30), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(50, 24), QColor(Qt::white));

    // Fitting: the picture fills the width.
    item->setBoolProperty("ResizeToFit.bool", true);
    // Applies the changed property to the item before it is printed again.
    item->applyProperties();
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        f.kind.printItem(&painter, item);
    }
    // The width allows a factor of 100 / 20 = 5 and the height 60 / 10 = 6. With the smaller one
    // the picture becomes 100 by 50, so a point next to the left edge is now red.
    EXPECT_EQ(page.pixelColor(1, 30), QColor(Qt::red));
}

TEST(PictureItem, MalformedImageDataShowsNoPicture)
{
    Pictures f;
    // Starts like a PNG but breaks off and ends in letters that are no hexadecimal digits. The
    // item is still created and just has no picture to show.
    TTemplateLayoutItem* item = f.create({{"ImageData", "89504e47zz"}});
    EXPECT_TRUE(Pictures::shown(item).isNull());
    EXPECT_TRUE(TWidgetCreatorImage::decodeImage("").isNull());
}
