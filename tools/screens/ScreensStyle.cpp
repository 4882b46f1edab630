// The widget style's controls side by side, a main window under the style, the colour picker dialog on
// both of its pages and the colour triangle at two sizes and three hues.
#include "TScreenRegistry.h"

#include "kit/QtColorTriangle.h"
#include "kit/TColorPicker.h"
#include "kit/TColorPickerDialog.h"
#include "kit/TDropStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

namespace
{
// The style goes with the widget and all its children (a widget's style does not pass to its children);
// its windows show the stripes of the style's palette.
TDropStyle* applyStyle(QWidget* widget)
{
    // setStyle does not take ownership, so the style is made a child of the widget and is deleted
    // with it.
    auto* style = new TDropStyle;
    style->setParent(widget);
    widget->setStyle(style);
    // The search goes through all levels, but finds just the children that exist now. Callers
    // therefore build their widgets first and apply the style last; a widget added later would
    // keep the application's style.
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setStyle(style);
    // Works on a copy of the application palette, so other screens are not affected. Setting it on
    // the top widget is enough, as children inherit a palette, unlike a style.
    QPalette palette = QApplication::palette();
    style->polish(palette);
    widget->setPalette(palette);
    return style;
}

// Makes a button in a fixed state. setDown gives the pressed look without a click, so nothing is
// triggered and the state stays for as long as the screen is shown.
QPushButton* button(const QString& text, QSize size, bool down, bool enabled, bool flat)
{
    auto* b = new QPushButton(text);
    b->setFixedSize(size);
    b->setDown(down);
    b->setEnabled(enabled);
    b->setFlat(flat);
    return b;
}

QSlider* slider(Qt::Orientation orientation, QSlider::TickPosition ticks, QSize size)
{
    auto* s = new QSlider(orientation);
    // The range is set before the value because setValue limits its argument to the current range.
    // With ticks every 10, the value 35 puts the handle midway between two of them.
    s->setRange(0, 100);
    s->setValue(35);
    s->setTickPosition(ticks);
    s->setTickInterval(10);
    s->setFixedSize(size);
    return s;
}

QScrollBar* scrollBar(Qt::Orientation orientation, int maximum, QSize size)
{
    auto* s = new QScrollBar(orientation);
    // A maximum of 100 gives the value 33 by integer division and, with a page step of 20, a
    // handle of 20 / 120, a sixth of the groove. A maximum of 0 gives the value 0 and a bar with
    // nothing to scroll.
    s->setRange(0, maximum);
    s->setPageStep(20);
    s->setValue(maximum / 3);
    s->setFixedSize(size);
    return s;
}

QWidget* makeGallery()
{
    // The grid has three columns: push buttons and check boxes lie one above the other across
    // columns 0 and 1, tabs and headers beside them in column 2 over both rows, and the last row
    // holds the sliders and the frames.
    auto* gallery = new QWidget;
    auto* grid = new QGridLayout(gallery);
    grid->setSpacing(10);

    auto* buttons = new QGroupBox(QStringLiteral("Push buttons"));
    auto* bl = new QGridLayout(buttons);
    const QString texts[] = {QStringLiteral("Enabled"), QStringLiteral("Pressed"), QStringLiteral("Disabled"),
                             QStringLiteral("Flat")};
    // The index selects the state: 1 is pressed, 2 disabled and 3 flat, in the order of texts.
    // Both rows go through the same four states, so the two sizes can be compared column by
    // column.
    for (int i = 0; i < 4; ++i)
    {
        bl->addWidget(button(texts[i], {80, 23}, i == 1, i != 2, i == 3), 0, i);
        // 46 x 26 leaves the 40 x 20 panel of the smaller pill.
        bl->addWidget(button(QStringLiteral("OK"), {46, 26}, i == 1, i != 2, i == 3), 1, i);
    }
    grid->addWidget(buttons, 0, 0, 1, 2);

    auto* checks = new QGroupBox(QStringLiteral("Check and radio buttons"));
    auto* cl = new QGridLayout(checks);
    const Qt::CheckState states[] = {Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked};
    const QString checkTexts[] = {QStringLiteral("On"), QStringLiteral("Off"), QStringLiteral("No change"),
                                  QStringLiteral("Disabled")};
    for (int i = 0; i < 4; ++i)
    {
        auto* c = new QCheckBox(checkTexts[i]);
        // Just the third box is tristate, to show the partial mark; the fourth is checked and
        // disabled, so the mark is seen greyed as well.
        c->setTristate(i == 2);
        c->setCheckState(states[i]);
        c->setEnabled(i != 3);
        cl->addWidget(c, 0, i);
    }
    const QString radioTexts[] = {QStringLiteral("On"), QStringLiteral("Off"), QStringLiteral("Disabled")};
    for (int i = 0; i < 3; ++i)
    {
        auto* r = new QRadioButton(radioTexts[i]);
        // Radio buttons with the same parent exclude each other by default. Without this, checking
        // "Disabled" would clear "On", and the row could not show both checked at once.
        r->setAutoExclusive(false);
        r->setChecked(i != 1);
        r->setEnabled(i != 2);
        cl->addWidget(r, 1, i);
    }
    grid->addWidget(checks, 1, 0, 1, 2);

    auto* tabsAndHeaders = new QGroupBox(QStringLiteral("Tabs, headers and combo boxes"));
    auto* tl = new QGridLayout(tabsAndHeaders);
    auto* tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Analyse"));
    tabs->addTab(QStringLiteral("Acquire"));
    tabs->addTab(QStringLiteral("Report"));
    // The middle tab is current, so the selected shape is seen with an unselected neighbour on
    // either side.
    tabs->setCurrentIndex(1);
    tl->addWidget(tabs, 0, 0, 1, 2);
    auto* table = new QTableView;
    // A view does not own its model, so the model is made a child of the table.
    auto* model = new QStandardItemModel(3, 3, table);
    model->setHorizontalHeaderLabels({QStringLiteral("Region"), QStringLiteral("Events"), QStringLiteral("% Gated")});
    const char* rows[][3] = {{"R1", "10234", "51.2"}, {"R2", "4410", "22.1"}, {"R3", "912", "4.6"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            model->setItem(r, c, new QStandardItem(QString::fromLatin1(rows[r][c])));
    table->setModel(model);
    // The selection model comes into being with setModel, so this has to follow it. One cell is
    // selected, the event count of R1.
    table->selectionModel()->select(model->index(0, 1), QItemSelectionModel::Select);
    table->setFixedSize(300, 130);
    tl->addWidget(table, 1, 0, 1, 2);
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("FL1-A"), QStringLiteral("FL2-A"), QStringLiteral("FSC-A")});
    tl->addWidget(combo, 2, 0);
    auto* disabledCombo = new QComboBox;
    disabledCombo->addItem(QStringLiteral("Disabled"));
    disabledCombo->setEnabled(false);
    tl->addWidget(disabledCombo, 2, 1);
    grid->addWidget(tabsAndHeaders, 0, 2, 2, 1);

    auto* sliders = new QGroupBox(QStringLiteral("Sliders and scroll bars"));
    auto* sl = new QGridLayout(sliders);
    // Column 0 stacks six horizontal controls in rows 0 to 5: three tick variants, a disabled
    // slider and two scroll bars.
    sl->addWidget(slider(Qt::Horizontal, QSlider::TicksAbove, {200, 30}), 0, 0);
    sl->addWidget(slider(Qt::Horizontal, QSlider::TicksBothSides, {200, 30}), 1, 0);
    sl->addWidget(slider(Qt::Horizontal, QSlider::NoTicks, {200, 30}), 2, 0);
    auto* disabledSlider = slider(Qt::Horizontal, QSlider::NoTicks, {200, 30});
    disabledSlider->setEnabled(false);
    sl->addWidget(disabledSlider, 3, 0);
    sl->addWidget(scrollBar(Qt::Horizontal, 100, {200, 16}), 4, 0);
    // The range is empty, so this bar shows how the style draws one that cannot scroll.
    sl->addWidget(scrollBar(Qt::Horizontal, 0, {200, 16}), 5, 0);
    // The vertical controls stand side by side, each spanning the six rows of column 0. A row
    // added there calls for a larger span here.
    sl->addWidget(slider(Qt::Vertical, QSlider::TicksLeft, {30, 150}), 0, 1, 6, 1);
    sl->addWidget(slider(Qt::Vertical, QSlider::TicksBothSides, {30, 150}), 0, 2, 6, 1);
    sl->addWidget(slider(Qt::Vertical, QSlider::NoTicks, {30, 150}), 0, 3, 6, 1);
    sl->addWidget(scrollBar(Qt::Vertical, 100, {16, 150}), 0, 4, 6, 1);
    sl->addWidget(scrollBar(Qt::Vertical, 0, {16, 150}), 0, 5, 6, 1);
    grid->addWidget(sliders, 2, 0);

    auto* frames = new QWidget;
    auto* fl = new QGridLayout(frames);
    // Group boxes with and without a title stand next to each other, since the title changes the
    // space left for the frame and its contents.
    auto* titled = new QGroupBox(QStringLiteral("Group box with title"));
    auto* tgl = new QVBoxLayout(titled);
    tgl->addWidget(new QLabel(QStringLiteral("Contents below the title")));
    fl->addWidget(titled, 0, 0);
    auto* untitled = new QGroupBox;
    auto* ugl = new QVBoxLayout(untitled);
    ugl->addWidget(new QLabel(QStringLiteral("A group box without title")));
    fl->addWidget(untitled, 0, 1);
    // This field gets the focus ring at the end of the function; the one beside it stays plain for
    // comparison.
    auto* edit = new QLineEdit(QStringLiteral("Focused field"));
    fl->addWidget(edit, 1, 0);
    auto* plainEdit = new QLineEdit(QStringLiteral("Another field"));
    fl->addWidget(plainEdit, 1, 1);
    auto* text = new QTextEdit;
    text->setPlainText(QStringLiteral("A text edit frame"));
    text->setFixedHeight(60);
    fl->addWidget(text, 2, 0);
    auto* progress = new QProgressBar;
    // The bar keeps its default range of 0 to 100, so this is 42 percent.
    progress->setValue(42);
    fl->addWidget(progress, 2, 1);
    grid->addWidget(frames, 2, 1, 1, 2);

    // Everything has been added to the grid by now and is thus a descendant of gallery, where
    // applyStyle can find it.
    TDropStyle* style = applyStyle(gallery);
    // The focus ring as the style puts it around the field that has the focus.
    if (QFocusFrame* frame = style->focusFrame())
    {
        // The frame is obtained from the style after applyStyle has gone through the children, so
        // it is given the style separately.
        frame->setStyle(style);
        // The ring is attached directly, so it shows around the field whether or not the window
        // has the keyboard focus, which a screen built for display cannot count on.
        frame->setWidget(edit);
    }
    return gallery;
}

QWidget* makeMainWindow()
{
    // An ordinary window with menu bar, tool bar, tabs and status bar, to show the style on parts
    // the gallery does not have. No action is connected to anything.
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("Quorla"));
    window->resize(760, 480);
    QMenu* file = window->menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Open..."));
    window->menuBar()->addMenu(QStringLiteral("&Edit"));
    window->menuBar()->addMenu(QStringLiteral("&View"));
    window->menuBar()->addMenu(QStringLiteral("&Help"));
    QToolBar* tools = window->addToolBar(QStringLiteral("Main"));
    tools->addAction(QStringLiteral("Open"));
    tools->addAction(QStringLiteral("Save"));
    tools->addAction(QStringLiteral("Print"));

    auto* tabs = new QTabWidget;
    auto* analyse = new QWidget;
    auto* al = new QGridLayout(analyse);
    auto* tree = new QTreeWidget;
    tree->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Events")});
    // Passing the tree as parent inserts the item at the top level; the two wells below are
    // inserted under it in the same way and belong to it.
    auto* plate = new QTreeWidgetItem(tree, {QStringLiteral("Plate 1"), QString()});
    new QTreeWidgetItem(plate, {QStringLiteral("A01 Unstained"), QStringLiteral("10000")});
    new QTreeWidgetItem(plate, {QStringLiteral("A02 FL1 single stain"), QStringLiteral("10000")});
    // Expanding acts on the view, so the item must already be in the tree, as it is here.
    // Collapsed, the plate would hide both wells.
    plate->setExpanded(true);
    tree->setColumnWidth(0, 220);
    // The tree spans three rows while the right-hand column fills two, the settings and the Run
    // button; the third row has nothing beside the tree.
    al->addWidget(tree, 0, 0, 3, 1);
    auto* settings = new QGroupBox(QStringLiteral("Acquisition"));
    auto* sl = new QGridLayout(settings);
    sl->addWidget(new QLabel(QStringLiteral("Events:")), 0, 0);
    sl->addWidget(new QLineEdit(QStringLiteral("10000")), 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("Threshold:")), 1, 0);
    auto* threshold = new QSlider(Qt::Horizontal);
    // The slider keeps its default range of 0 to 99, in which 40 lies a little left of the middle.
    threshold->setValue(40);
    sl->addWidget(threshold, 1, 1);
    auto* channel = new QComboBox;
    channel->addItems({QStringLiteral("FSC-H"), QStringLiteral("SSC-H")});
    sl->addWidget(channel, 2, 1);
    auto* keep = new QCheckBox(QStringLiteral("Keep events"));
    keep->setChecked(true);
    sl->addWidget(keep, 3, 1);
    al->addWidget(settings, 0, 1);
    auto* run = new QPushButton(QStringLiteral("Run"));
    al->addWidget(run, 1, 1, Qt::AlignRight);
    tabs->addTab(analyse, QStringLiteral("Analyse"));
    tabs->addTab(new QWidget, QStringLiteral("Acquire"));
    window->setCentralWidget(tabs);
    window->statusBar()->showMessage(QStringLiteral("Ready"));
    // Applied last, so that the menus, tool bar, tab pages and status bar created above are
    // reached too. The returned style is not needed, as the window owns it.
    applyStyle(window);
    return window;
}

// One dialog serves both picker screens; hsbPage decides which tab is in front.
QWidget* makePicker(bool hsbPage)
{
    auto* dialog = new TColorPickerDialog;
    applyStyle(dialog);
    // A dark red whose values differ on the two pages: 128, 10, 20 as RGB, and a hue of about 355
    // degrees, 92 percent saturation and 50 percent brightness as HSB.
    dialog->setColor(QColor(128, 10, 20));
    // The page is switched through the picker's own members. For the HSB screen nothing is
    // switched, which relies on the dialog opening on that page.
    if (!hsbPage)
        dialog->mColorPicker->mTabWidget->setCurrentWidget(dialog->mColorPicker->mRGBWidget);
    return dialog;
}

// The triangle is shown without applyStyle, under the style of the application.
QWidget* makeTriangle(int size, int hue)
{
    auto* triangle = new QtColorTriangle;
    triangle->setFixedSize(size, size);
    // Saturation 160 and value 200 of 255 put the chosen colour inside the triangle and away from
    // its corners. Hue 0 gives roughly RGB 200, 75, 75, and hue 180 its counterpart 75, 200, 200.
    triangle->setColor(QColor::fromHsv(hue, 160, 200));
    return triangle;
}

TScreenRegistry::Add gallery("style", "controls", makeGallery);
TScreenRegistry::Add mainWindow("style", "main-window", makeMainWindow);
// The lambdas bind the argument, so that each screen has a builder that takes none.
TScreenRegistry::Add pickerHsb("style", "picker-hsb", [] { return makePicker(true); });
TScreenRegistry::Add pickerRgb("style", "picker-rgb", [] { return makePicker(false); });
// Size and hue appear both in the screen name and in the call, so the two have to be changed
// together. The large triangles have four times the side length of the small ones, with the same
// three hues.
TScreenRegistry::Add triangle150h0("style", "triangle-150-hue0", [] { return makeTriangle(150, 0); });
TScreenRegistry::Add triangle150h90("style", "triangle-150-hue90", [] { return makeTriangle(150, 90); });
TScreenRegistry::Add triangle150h180("style", "triangle-150-hue180", [] { return makeTriangle(150, 180); });
TScreenRegistry::Add triangle600h0("style", "triangle-600-hue0", [] { return makeTriangle(600, 0); });
TScreenRegistry::Add triangle600h90("style", "triangle-600-hue90", [] { return makeTriangle(600, 90); });
TScreenRegistry::Add triangle600h180("style", "triangle-600-hue180", [] { return makeTriangle(600, 180); });
} // namespace
