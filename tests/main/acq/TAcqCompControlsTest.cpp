// The compensation panel: one dye's spill-over as sliders and percent edits on the current run's transform,
// its locks, and the automated compensation from single-stained controls against an independent inverse.
#include "acq/TAcqCompControls.h"

#include "kit/TAccessRights.h"
#include "kit/TConstants.h"
#include "kit/TDialogRunner.h"
#include "kit/TDropStyle.h"
#include "model/CZarvoEventTransform2.h"
#include "model/TAnalysedGroup.h"
#include "model/TAnalysedGroupItem.h"
#include "model/TGroup.h"
#include "model/TGroupItem.h"
#include "model/TGroupItemListMimeData.h"
#include "model/TGroupModel.h"
#include "model/TRunItem.h"
#include "plots/TAssayManager.h"
#include "plots/TPlotBase.h"

#include "../../support/TCompControlRuns.h"
#include "../../support/TScopedUserRole.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kAdministrator = 2;
constexpr int kOperator = 0;

using TCompControls::kChannels;
using TCompControls::kDyes;
using TCompControls::kSpill;
using TCompControls::TControlRun;
using TCompControls::TSessionTransforms;

// The main window's side of the mode, as the panel's signals reach it.
class TAutoCompWindow : public QWidget
{
    Q_OBJECT

public:
    TAssayManager* workspace = nullptr;
    int entered = 0;

public slots:
    void slotEnterAutoCompMode()
    {
        ++entered;
        workspace->setAutoCompMode(true);
    }
    void slotExitAutoCompMode() { workspace->setAutoCompMode(false); }
};

// A workspace with the eleven plots of the mode, a top-level group of controls (isotype first) and the
// panel wired at stage 1.
class CompRig
{
public:
    explicit CompRig(bool shortNames = true, int role = kAdministrator)
        : mRole(role)
    {
        for (int stained = -1; stained < kDyes; ++stained)
        {
            runs.push_back(std::make_unique<TControlRun>(stained, 11 + unsigned(stained), shortNames));
            transforms.apply(*runs.back());
        }
        window.workspace = new TAssayManager(&window);
        for (int i = 0; i < 11; ++i)
        {
            auto* plot = new TPlotBase(&window, window.workspace, true);
            plot->setPlotName(QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0')));
            plot->setXParameter(QStringLiteral("FSC-HLin"));
            plot->setYParameter(QStringLiteral("SSC-HLin"));
            window.workspace->addPlot(plot);
        }
        group = new TGroup;
        group->setName(0, QStringLiteral("Controls"));
        for (const auto& run : runs)
            group->appendChild(new TGroupItem(run.get()));
        model()->appendTopLevelItem(group);
        window.workspace->setStage(1);
        model()->setCurrentGroupItem(qobject_cast<TGroupItem*>(group->child(1)));
    }
    ~CompRig() { window.workspace->setAutoCompMode(false); }

    TGroupModel* model() const { return window.workspace->groupModel(); }
    TAcqCompControls& panel() const { return *window.workspace->compControls(); }
    CZarvoEventTransform2* transform() const { return runs.front()->eventTransform(); }
    TRunItem* control(int dye) const { return runs[size_t(dye + 1)].get(); }
    int source(int dye) const { return transform()->mPositions.at(dye); }

    // "Setup", then every control in its well.
    void setUpControls()
    {
        ASSERT_TRUE(panel().setupButton()->isEnabled());
        panel().setupButton()->click();
        ASSERT_TRUE(window.workspace->isAutoCompMode());
        for (int dye = 0; dye < kDyes; ++dye)
            panel().well(dye)->setControl(control(dye));
        panel().isotypeWell()->setControl(control(-1));
    }

    TScopedUserRole mRole;
    TSessionTransforms transforms;
    std::vector<std::unique_ptr<TControlRun>> runs;
    TAutoCompWindow window;
    TGroup* group = nullptr;
};

// Messages answered and counted.
class TWarnings
{
public:
    TWarnings()
        : mSeam([this](TDialogRunner::Request& request) {
            texts.append(request.text);
            return 1;
        })
    {
    }
    QStringList texts;

private:
    TScopedDialogHandler mSeam;
};

QString typeInto(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->editingFinished();
    return edit->text();
}
} // namespace

TEST(AcqCompControls, IsBuiltHiddenWithTenChannelColumnsAndTheWells)
{
    TAcqCompControls panel(nullptr, nullptr);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Compensation Controls"));
    EXPECT_EQ(panel.showHideAction()->text(), QStringLiteral("Show Compensation Controls"));
    EXPECT_FALSE(panel.showHideAction()->icon().availableSizes().isEmpty());
    const QStringList names{"BLU-V", "GRN-V", "YEL-V", "RED-V", "GRN-B", "YEL-B", "RED-B", "NIR-B", "RED-R", "NIR-R"};
    ASSERT_EQ(panel.channelNames(), names);
    EXPECT_EQ(panel.table()->columnCount(), 10);
    EXPECT_EQ(panel.dyeList()->count(), 10);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(panel.label(i)->text(), names[i]);
        EXPECT_EQ(panel.edit(i)->objectName(), QStringLiteral("%1CompEdit").arg(i));
        EXPECT_EQ(panel.slider(i)->objectName(), QStringLiteral("%1CompSlider").arg(i));
        EXPECT_EQ(panel.radioButton(i)->objectName(), QStringLiteral("%1CompRadio").arg(i));
        EXPECT_EQ(panel.radioButton(i)->text(), QStringLiteral("-% ") + names[i]);
        EXPECT_EQ(panel.slider(i)->maximum(), 999);
        EXPECT_EQ(panel.slider(i)->pageStep(), 0);
        EXPECT_NE(qobject_cast<TDropStyle*>(panel.slider(i)->style()), nullptr);
    }
    for (int i = 0; i < TAcqCompControls::kWellCount; ++i)
        EXPECT_EQ(panel.well(i)->size(), QSize(31, 31));
    EXPECT_EQ(panel.isotypeWell()->channel(), TCompControlWell::kIsotypeChannel);
    EXPECT_EQ(panel.well(TAcqCompControls::kWellCount), nullptr);
    for (QPushButton* button : {panel.setupButton(), panel.autoButton(), panel.finishButton()})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_EQ(panel.autoButton()->objectName(), QStringLiteral("Auto"));
}

TEST(AcqCompControls, ValidatorClampsTypedPercentsIntoRange)
{
    TCompValidator validator(0.0, 100.0, 2);
    const std::pair<QString, QString> cases[] = {{"250", "100.00"}, {"-3", "0.00"}, {"abc", "0.00"}, {"12.345", "12.35"}};
    for (const auto& [typed, fixed] : cases)
    {
        QString text = typed;
        validator.fixup(text);
        EXPECT_EQ(text, fixed) << typed.toStdString();
    }
}

TEST(AcqCompControls, BindsTheCurrentRunsTransformAndLabelsItsChannels)
{
    CompRig rig;
    TAcqCompControls& panel = rig.panel();
    ASSERT_EQ(panel.transform(), rig.transform());
    EXPECT_FALSE(panel.isLocked());
    for (int i = 0; i < 10; ++i)
    {
        const bool used = i < kDyes;
        EXPECT_EQ(panel.label(i)->isHidden(), !used) << i;
        EXPECT_EQ(panel.dyeList()->item(i)->isHidden(), !used) << i;
        if (used)
        {
            EXPECT_EQ(panel.label(i)->text(), QLatin1String(kChannels[i]));
            EXPECT_EQ(panel.radioButton(i)->text(), QStringLiteral("-% ") + QLatin1String(kChannels[i]));
            EXPECT_EQ(panel.sourceParameter(i), rig.source(i));
        }
    }
    EXPECT_EQ(panel.sourceParameter(kDyes), -1);
    // Dye 0 is edited: its own column is off, the others on.
    EXPECT_FALSE(panel.slider(0)->isEnabled());
    EXPECT_FALSE(panel.edit(0)->isEnabled());
    EXPECT_TRUE(panel.slider(1)->isEnabled());
    EXPECT_EQ(panel.edit(0)->text(), QStringLiteral("100.0"));
    EXPECT_EQ(panel.edit(1)->text(), QStringLiteral("0.0"));
    // Wells follow the channels, in their colours.
    for (int b = 0; b < TAcqCompControls::kWellCount; ++b)
        EXPECT_EQ(panel.well(b)->isHidden(), b >= kDyes) << b;
    EXPECT_EQ(panel.well(1)->channel(), rig.transform()->mChannelNumbers.at(1));
    EXPECT_EQ(panel.well(1)->colour(), rig.transform()->mChannelColours.at(1));
    EXPECT_FALSE(panel.isotypeWell()->isHidden());
    EXPECT_TRUE(panel.setupButton()->isEnabled());
    EXPECT_FALSE(panel.autoButton()->isEnabled());
}

TEST(AcqCompControls, ColumnLabelsWithoutShortNamesDropTheScaleSuffix)
{
    CompRig rig(false);
    EXPECT_EQ(rig.panel().label(1)->text(), QStringLiteral("GRN-B"));
    EXPECT_EQ(rig.panel().radioButton(3)->text(), QStringLiteral("-% RED-B"));
}

TEST(AcqCompControls, SliderAndEditWriteTheDyesColumnOfTheMatrix)
{
    CompRig rig;
    TAcqCompControls& panel = rig.panel();
    panel.radioButton(1)->click();
    ASSERT_EQ(rig.transform()->selectedIndex(), 1);
    EXPECT_FALSE(panel.slider(1)->isEnabled());
    EXPECT_TRUE(panel.slider(0)->isEnabled());
    EXPECT_EQ(panel.edit(1)->text(), QStringLiteral("100.0"));

    QSignalSpy updates(&panel, &TAcqCompControls::signalUpdatePlots);
    QSignalSpy changed(rig.transform(), &CZarvoEventTransform2::signalCompensationChanged);
    panel.slider(2)->setValue(123);
    EXPECT_EQ(panel.edit(2)->text(), QStringLiteral("12.3"));
    EXPECT_EQ(rig.transform()->coefficient(rig.source(2), rig.source(1)), -0.123f);
    // A programmatic change is final at once: changing, then final.
    ASSERT_EQ(updates.count(), 2);
    EXPECT_TRUE(updates.at(0).at(0).toBool());
    EXPECT_FALSE(updates.at(1).at(0).toBool());
    EXPECT_EQ(changed.count(), 1);

    // Typed percents: truncated to tenths, clamped by the slider, kept as typed when the slider stays.
    const struct
    {
        const char* typed;
        int slider;
        const char* shown;
    } cases[] = {{"5", 50, "5.0"}, {"2.3", 23, "2.3"}, {"2.34", 23, "2.34"}, {"100", 999, "99.9"}, {"0", 0, "0.0"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(typeInto(panel.edit(3), QLatin1String(c.typed)), QLatin1String(c.shown)) << c.typed;
        EXPECT_EQ(panel.slider(3)->value(), c.slider) << c.typed;
        EXPECT_FLOAT_EQ(rig.transform()->coefficient(rig.source(3), rig.source(1)), -float(c.slider) / 1000.0f);
    }

    // Back on dye 0, dye 1's column is untouched there, and a positive value shows its size at slider 0.
    rig.transform()->setCoefficient(rig.source(4), rig.source(0), 0.05f);
    panel.radioButton(0)->click();
    EXPECT_EQ(panel.edit(4)->text(), QStringLiteral("5.0"));
    EXPECT_EQ(panel.slider(4)->value(), 0);
    EXPECT_EQ(panel.slider(2)->value(), 0);
    panel.radioButton(1)->click();
    EXPECT_EQ(panel.slider(2)->value(), 123);
    EXPECT_EQ(panel.edit(2)->text(), QStringLiteral("12.3"));
}

TEST(AcqCompControls, ARunWithoutTransformLocksAndKeepsTheColumns)
{
    CompRig rig;
    TAcqCompControls& panel = rig.panel();
    panel.label(2)->setText(QStringLiteral("kept"));
    // Another run of the same transform: no relabelling.
    rig.model()->setCurrentGroupItem(qobject_cast<TGroupItem*>(rig.group->child(3)));
    EXPECT_EQ(panel.label(2)->text(), QStringLiteral("kept"));
    EXPECT_FALSE(panel.isLocked());

    TControlRun bare(0, 5);
    TGroupItem item(&bare);
    panel.slotCurrentGroupItemChanged(&item);
    EXPECT_EQ(panel.transform(), nullptr);
    EXPECT_TRUE(panel.isLocked());
    EXPECT_FALSE(panel.slider(1)->isEnabled());
    EXPECT_TRUE(panel.edit(1)->isReadOnly());
    EXPECT_EQ(panel.label(2)->text(), QStringLiteral("kept"));
    // Without a transform the sliders write nothing and announce nothing.
    QSignalSpy updates(&panel, &TAcqCompControls::signalUpdatePlots);
    panel.slider(1)->setValue(40);
    EXPECT_EQ(updates.count(), 0);
}

TEST(AcqCompControls, LocksPerAccessRightAndAcquisitionLock)
{
    struct Case
    {
        int role;
        bool locked;
    };
    const Case cases[] = {{kAdministrator, false}, {kAdministrator, true}, {kOperator, false}, {kOperator, true}};
    for (const Case& c : cases)
    {
        CompRig rig(true, c.role);
        TAcqCompControls& panel = rig.panel();
        panel.setControlsLocked(c.locked);
        const bool restricted = TAccessRights::appliesToCurrentUser(QLatin1String(TConstants::kDisableCompControlsChange));
        if (c.role == kOperator)
        {
            EXPECT_TRUE(restricted);
        }
        const bool open = !c.locked && !restricted;
        EXPECT_EQ(panel.isLocked(), !open) << c.role << c.locked;
        EXPECT_EQ(panel.slider(2)->isEnabled(), open) << c.role << c.locked;
        EXPECT_EQ(panel.edit(2)->isReadOnly(), !open) << c.role << c.locked;
        EXPECT_EQ(panel.setupButton()->isEnabled(), open) << c.role << c.locked;
        // The edited dye's column stays off either way.
        EXPECT_FALSE(panel.slider(0)->isEnabled());
    }
}

TEST(AcqCompControls, WellsTakeDroppedControlsOnlyInTheMode)
{
    CompRig rig;
    TAcqCompControls& panel = rig.panel();
    TCompControlWell* well = panel.well(2);
    auto drop = [&](TGroupItem* item) {
        TGroupItemListMimeData data;
        data.setItems({item});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(well, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(well, &dropped);
        return dropped.isAccepted();
    };
    auto* item = qobject_cast<TGroupItem*>(rig.group->child(3));
    QSignalSpy clicks(well, &QPushButton::clicked);
    EXPECT_FALSE(drop(item));
    EXPECT_EQ(well->control(), nullptr);
    EXPECT_EQ(clicks.count(), 0);

    rig.setUpControls();
    panel.well(2)->setControl(nullptr);
    EXPECT_TRUE(drop(item));
    EXPECT_EQ(well->control(), item->runItem());
    EXPECT_EQ(clicks.count(), 1);
    // The tooltip names the dye and the control's well.
    QHelpEvent tip(QEvent::ToolTip, QPoint(3, 3), well->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(well, &tip);
    EXPECT_EQ(well->toolTip(), QStringLiteral("YEL-B: A4"));

    // Clicking the well studies its dye.
    EXPECT_TRUE(well->isHighlighted());
    EXPECT_EQ(rig.transform()->selectedIndex(), 2);
    EXPECT_FALSE(panel.slider(2)->isEnabled());

    well->clearAction()->trigger();
    EXPECT_EQ(well->control(), nullptr);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_FALSE(well->isHighlighted());
    // An empty well swallows the press: no click, no highlight.
    QTest::mouseClick(well, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_FALSE(well->isHighlighted());
}

TEST(AcqCompControls, SetupEntersTheModeAndFinishLeavesIt)
{
    CompRig rig;
    TAcqCompControls& panel = rig.panel();
    rig.transform()->setCoefficient(rig.source(1), rig.source(0), -0.2f);
    QSignalSpy setup(&panel, &TAcqCompControls::signalSetup);
    rig.setUpControls();
    EXPECT_EQ(setup.count(), 1);
    EXPECT_EQ(rig.window.entered, 1);
    // A fresh start: the identity, the mode's buttons.
    EXPECT_EQ(rig.transform()->coefficient(rig.source(1), rig.source(0)), 0.0f);
    EXPECT_FALSE(panel.setupButton()->isEnabled());
    EXPECT_TRUE(panel.autoButton()->isEnabled());
    EXPECT_TRUE(panel.finishButton()->isEnabled());
    EXPECT_TRUE(panel.well(0)->isEnabled());
    // The end of adjust settings locks the mode's buttons too, until the next.
    panel.setControlsLocked(true);
    EXPECT_FALSE(panel.autoButton()->isEnabled());
    EXPECT_FALSE(panel.finishButton()->isEnabled());
    panel.setControlsLocked(false);
    EXPECT_TRUE(panel.autoButton()->isEnabled());
    const QList<TPlotBase*> plots = rig.window.workspace->autoCompPlots();
    ASSERT_EQ(plots.size(), 10);
    for (int i = 0; i < plots.size(); ++i)
        EXPECT_EQ(plots[i]->isHidden(), i >= kDyes) << i;

    // The isotype well shows every channel on the main gate.
    panel.isotypeWell()->click();
    EXPECT_TRUE(panel.isotypeWell()->isHighlighted());
    EXPECT_EQ(plots[1]->xParameter(), QStringLiteral("GRN-B-HLog"));

    QSignalSpy close(&panel, &TAcqCompControls::signalClose);
    panel.finishButton()->click();
    EXPECT_EQ(close.count(), 1);
    EXPECT_FALSE(rig.window.workspace->isAutoCompMode());
    EXPECT_TRUE(panel.setupButton()->isEnabled());
    EXPECT_FALSE(panel.autoButton()->isEnabled());
    EXPECT_FALSE(panel.finishButton()->isEnabled());
    EXPECT_FALSE(panel.well(0)->isEnabled());
    EXPECT_FALSE(panel.isotypeWell()->isHighlighted());
    for (TPlotBase* plot : rig.window.workspace->plotList())
        EXPECT_FALSE(plot->isHidden());
}

#if defined(ZARVO_PYTHON3) && defined(ZARVO_SPILLOVER_INVERSE)
TEST(AcqCompControls, AutoRecoversTheSpilloverInverseOfTheControls)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("spill.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream stream(&file);
        stream << kDyes << "\n";
        for (const auto& row : kSpill)
        {
            for (int j = 0; j < kDyes; ++j)
                stream << (j ? "," : "") << row[j];
            stream << "\n";
        }
    }
    QProcess python;
    python.start(QStringLiteral(ZARVO_PYTHON3), {QStringLiteral(ZARVO_SPILLOVER_INVERSE), path});
    ASSERT_TRUE(python.waitForFinished(60000));
    if (python.exitCode() != 0 && python.readAllStandardError().contains("No module named 'numpy'"))
        GTEST_SKIP() << "numpy is not installed";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), kDyes);

    CompRig rig;
    TWarnings warnings;
    rig.setUpControls();
    // A compensation the user had set up: Auto replaces it all.
    rig.transform()->setCoefficient(rig.source(2), rig.source(1), -0.5f);
    ASSERT_TRUE(rig.panel().autoButton()->isEnabled());
    rig.panel().autoButton()->click();
    EXPECT_TRUE(warnings.texts.isEmpty()) << warnings.texts.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < kDyes; ++i)
    {
        const QList<QByteArray> values = lines[i].split(',');
        ASSERT_EQ(values.size(), kDyes);
        for (int j = 0; j < kDyes; ++j)
        {
            // Control i's coefficient for channel j sits in dye i's column, at channel j's row.
            const double coefficient = rig.transform()->coefficient(rig.source(j), rig.source(i));
            EXPECT_NEAR(100.0 * coefficient, 100.0 * values[j].toDouble(), 0.2) << "dye " << i << " channel " << j;
        }
    }
    // The sliders show the new matrix: dye 1's share taken off channel 2, in tenths of a percent.
    rig.panel().radioButton(1)->click();
    EXPECT_NEAR(rig.panel().slider(2)->value(), -1000.0 * lines[1].split(',')[2].toDouble(), 2.0);
}
#endif

TEST(AcqCompControls, AutoRefusesControlsOutsideTheGroupAndKeepsTheMatrix)
{
    CompRig rig;
    TWarnings warnings;
    rig.setUpControls();
    rig.transform()->setCoefficient(rig.source(2), rig.source(1), -0.25f);
    // A control that the analysed group does not hold: its row of signals would be one short.
    TControlRun stranger(3, 99);
    rig.transforms.apply(stranger);
    rig.panel().well(3)->setControl(&stranger);
    rig.panel().autoButton()->click();
    ASSERT_EQ(warnings.texts.size(), 1);
    EXPECT_TRUE(warnings.texts.first().contains(QStringLiteral("Every control")));
    EXPECT_TRUE(warnings.texts.first().contains(QStringLiteral("not been changed")));
    EXPECT_EQ(rig.transform()->coefficient(rig.source(2), rig.source(1)), -0.25f);
    EXPECT_EQ(rig.transform()->coefficient(rig.source(1), rig.source(1)), 1.0f);
}

TEST(AcqCompControls, AutoRefusesSignalsThatDoNotInvertAndKeepsTheMatrix)
{
    CompRig rig;
    TWarnings warnings;
    rig.setUpControls();
    rig.transform()->setCoefficient(rig.source(0), rig.source(4), -0.07f);
    // An unstained run as a dye's control, and no background to take off: a row of no signal at all.
    rig.panel().isotypeWell()->setControl(nullptr);
    rig.panel().well(1)->setControl(rig.control(-1));
    rig.panel().autoButton()->click();
    ASSERT_EQ(warnings.texts.size(), 1);
    EXPECT_TRUE(warnings.texts.first().contains(QStringLiteral("does not invert")));
    EXPECT_EQ(rig.transform()->coefficient(rig.source(0), rig.source(4)), -0.07f);
}

#include "TAcqCompControlsTest.moc"
