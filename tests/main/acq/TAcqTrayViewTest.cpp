// The acquisition tray view: the states and the current mark it keeps for wells and tubes, the cells it
// repaints, what it paints for each state, its aspect ratio and what the run controls ask of it.
#include "acq/TAcqTrayView.h"
#include "acq/TAcqPlateDelegate.h"
#include "acq/TAcqTubeDelegate.h"
#include "acq/TTrovlanePlateView.h"
#include "acq/TTrovlaneTrayModel.h"
#include "acq/TTrovlaneTubeView.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace
{
class AcqTrayViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tray.resize(420, 520);
        tray.show();
        QCoreApplication::processEvents();
    }

    QModelIndex well(int row, int column) const { return tray.plateModel()->index(row, column); }

    // The cell as painted, and what lies at its circle's centre and on its circle's left edge.
    struct Painted
    {
        QColor centre;
        QColor ring;
    };
    Painted painted(QTableView* view, const QModelIndex& index) const
    {
        const QRect cell = view->visualRect(index);
        const QImage image = view->viewport()->grab(cell).toImage();
        const QPointF middle(image.width() / 2.0 + 0.5, image.height() / 2.0 + 0.5);
        const double radius = (qMin(image.width(), image.height()) - 4) / 2.0;
        // The pixel farthest from white near the left edge of the circle.
        const auto fromWhite = [](const QColor& c) { return 3 * 255 - c.red() - c.green() - c.blue(); };
        QColor ring = image.pixelColor(int(middle.x() - radius), int(middle.y()));
        for (int x = int(middle.x() - radius) - 1; x <= int(middle.x() - radius) + 1; ++x)
            if (const QColor pixel = image.pixelColor(x, int(middle.y())); fromWhite(pixel) > fromWhite(ring))
                ring = pixel;
        return {image.pixelColor(middle.toPoint()), ring};
    }

    TAcqTrayView tray;
};

bool isBlue(const QColor& color)
{
    return color.blue() > 150 && color.red() < 100 && color.green() < 100;
}
} // namespace

TEST_F(AcqTrayViewTest, StatesAreKeptOnlyForPlateWellsAndSampleTubes)
{
    tray.setWellState(0, 0, 3);
    tray.setWellState(7, 11, 1);
    // Outside the plate: nothing is stored, and no other well takes the state.
    for (const auto& [row, column] : {std::pair{8, 0}, std::pair{0, 12}, std::pair{1, -1}, std::pair{-1, 0}})
        tray.setWellState(row, column, 3);
    EXPECT_EQ(tray.wellState(0, 0), 3);
    EXPECT_EQ(tray.wellState(7, 11), 1);
    EXPECT_EQ(tray.wellState(1, 0), 0) << "row 0, column 12 is no other name for B01";
    EXPECT_EQ(tray.wellState(0, 11), 0) << "row 1, column -1 is no other name for A12";
    EXPECT_EQ(tray.wellState(8, 0), 0);

    for (int tube : {0, 11, -1})
        tray.setTubeState(tube, 3);
    tray.setTubeState(1, 1);
    tray.setTubeState(10, 3);
    EXPECT_EQ(tray.tubeState(1), 1);
    EXPECT_EQ(tray.tubeState(10), 3);
    for (int tube : {0, 2, 11, -1})
        EXPECT_EQ(tray.tubeState(tube), 0) << tube;
}

TEST_F(AcqTrayViewTest, SettingAStateRepaintsThatCell)
{
    QSignalSpy plate(tray.plateModel(), &QAbstractItemModel::dataChanged);
    QSignalSpy tubes(tray.tubeModel(), &QAbstractItemModel::dataChanged);
    tray.setWellState(2, 3, 1);
    tray.setTubeState(4, 3);
    tray.setWellState(8, 0, 1);
    ASSERT_EQ(plate.count(), 1);
    EXPECT_EQ(plate.at(0).at(0).toModelIndex(), well(2, 3));
    ASSERT_EQ(tubes.count(), 1);
    EXPECT_EQ(tubes.at(0).at(0).toModelIndex(), tray.tubeIndex(4));
}

TEST_F(AcqTrayViewTest, OneCurrentMarkMovesBetweenTubesAndWells)
{
    tray.setCurrentTube(tray.tubeIndex(3));
    EXPECT_EQ(tray.currentTubeIndex(), tray.tubeIndex(3));

    QSignalSpy tubes(tray.tubeModel(), &QAbstractItemModel::dataChanged);
    tray.setCurrentWell(well(1, 1));
    EXPECT_EQ(tray.currentWellIndex(), well(1, 1));
    EXPECT_FALSE(tray.currentTubeIndex().isValid());
    ASSERT_EQ(tubes.count(), 1) << "tube 3 is repainted without its mark";
    EXPECT_EQ(tubes.at(0).at(0).toModelIndex(), tray.tubeIndex(3));

    // An invalid index, or a cell of the other table, only clears the mark.
    tray.setCurrentTube(well(2, 2));
    EXPECT_FALSE(tray.currentWellIndex().isValid());
    EXPECT_FALSE(tray.currentTubeIndex().isValid());
    tray.setCurrentWell(well(4, 4));
    tray.setCurrentWell(QModelIndex());
    EXPECT_FALSE(tray.currentWellIndex().isValid());
}

TEST_F(AcqTrayViewTest, ResetForgetsStatesMarksAndSelection)
{
    tray.setWellState(3, 3, 3);
    tray.setTubeState(2, 1);
    tray.setCurrentTube(tray.tubeIndex(2));
    tray.selectWell(3, 3);
    tray.resetStates();
    EXPECT_EQ(tray.wellState(3, 3), 0);
    EXPECT_EQ(tray.tubeState(2), 0);
    EXPECT_FALSE(tray.currentTubeIndex().isValid());
    EXPECT_TRUE(tray.selectedIndexes().isEmpty());
}

TEST_F(AcqTrayViewTest, CellsShowTheirStateAndTheCurrentMark)
{
    tray.setWellState(0, 1, 1);
    tray.setWellState(0, 2, 3);
    tray.setWellState(0, 3, 1);
    tray.setCurrentWell(well(0, 3));
    tray.setWellState(0, 4, 7);
    tray.setTubeState(3, 3);
    tray.setTubeState(10, 1);
    QCoreApplication::processEvents();

    const QColor acquired = TAcqPlateDelegate::acquiredFill();
    const auto white = QColor(Qt::white);
    struct Case
    {
        const char* what;
        QTableView* view;
        QModelIndex index;
        bool filled;
        bool ring;
        bool blue;
    };
    const Case cases[] = {
        {"not on the worklist", tray.plateView(), well(0, 0), false, false, false},
        {"to be acquired", tray.plateView(), well(0, 1), false, true, false},
        {"acquired", tray.plateView(), well(0, 2), true, true, false},
        {"being acquired", tray.plateView(), well(0, 3), false, true, true},
        {"an unknown state", tray.plateView(), well(0, 4), false, false, false},
        {"an acquired tube", tray.tubeView(), tray.tubeIndex(3), true, true, false},
    };
    for (const Case& c : cases)
    {
        const Painted cell = painted(c.view, c.index);
        EXPECT_EQ(cell.centre.rgb(), (c.filled ? acquired : white).rgb()) << c.what;
        EXPECT_EQ(cell.ring.rgb() != white.rgb(), c.ring) << c.what;
        EXPECT_EQ(isBlue(cell.ring), c.blue) << c.what;
    }

    tray.setCurrentTube(tray.tubeIndex(10));
    QCoreApplication::processEvents();
    EXPECT_TRUE(isBlue(painted(tray.tubeView(), tray.tubeIndex(10)).ring)) << "tube 10 shows its mark too";
    EXPECT_FALSE(isBlue(painted(tray.plateView(), well(0, 3)).ring)) << "the well lost its mark";

    // A selected cell not on the worklist shows only the selection's background.
    tray.selectWell(5, 5);
    QCoreApplication::processEvents();
    const Painted selected = painted(tray.plateView(), well(5, 5));
    EXPECT_EQ(selected.centre.rgb(), selected.ring.rgb());
    EXPECT_NE(selected.centre.rgb(), white.rgb());
}

TEST_F(AcqTrayViewTest, WithoutItsTrayViewThePaintersPaintNothing)
{
    EXPECT_NE(qobject_cast<TAcqPlateDelegate*>(tray.plateView()->itemDelegate()), nullptr);
    EXPECT_NE(qobject_cast<TAcqTubeDelegate*>(tray.tubeView()->itemDelegate()), nullptr);
    TAcqPlateDelegate delegate;
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    delegate.paint(&painter, option, well(0, 0));
    painter.end();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red));
}

TEST_F(AcqTrayViewTest, HidingTheTubesKeepsThePlatesRatio)
{
    EXPECT_DOUBLE_EQ(tray.aspectRatio(tray.size()), 1.0);
    tray.setTubesVisible(false);
    EXPECT_FALSE(tray.tubeView()->isVisible());
    EXPECT_DOUBLE_EQ(tray.aspectRatio(tray.size()), 1.3388888888888888);
    tray.setTubesVisible(true);
    EXPECT_TRUE(tray.tubeView()->isVisible());
    EXPECT_DOUBLE_EQ(tray.aspectRatio(tray.size()), 1.0);
}

TEST_F(AcqTrayViewTest, TheRunControlsSelectAndReadTheFirstSelectedWell)
{
    TAcqTrayAccess& access = tray;
    int row = -1;
    int column = -1;
    EXPECT_FALSE(access.firstSelectedWell(row, column));
    QSignalSpy wells(&tray, &TTrayView::signalWellSelected);
    access.selectWell(4, 9);
    EXPECT_EQ(wells.count(), 1);
    ASSERT_TRUE(access.firstSelectedWell(row, column));
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 9);
    access.setPlateDisabled(true);
    access.setTubesDisabled(true);
    EXPECT_FALSE(tray.plateView()->isEnabled());
    EXPECT_FALSE(tray.tubeView()->isEnabled());
}
