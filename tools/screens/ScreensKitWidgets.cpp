// The kit's message dialogs, panels, status bar, tool buttons and small widgets as a user sees them.
#include "TScreenRegistry.h"

#include "kit/TAspectRatioMixIn.h"
#include "kit/TAspectRatioWidget.h"
#include "kit/TEditSlider.h"
#include "kit/TFloatWindow.h"
#include "kit/TFloatingPanel.h"
#include "kit/TImageWidget.h"
#include "kit/TInputTextDialog.h"
#include "kit/TMessageBox.h"
#include "kit/TStatusBar.h"
#include "kit/TToolButton.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace
{
// Builds sample instances of the kit's widgets and registers them under "kit", with one factory
// for each screen. The message screens share messageBox, the edit sliders sliderBox and the
// aspect-ratio frames ratioFrame, so those screens differ just in the arguments they pass. The
// registration objects are namespace-scope variables whose constructors take the factory; the
// widgets come into being when a factory is called. Every factory returns a new widget, and its
// parts are reached through that widget.
QWidget* messageBox(TMessageBox::Kind kind, const QString& title, const QString& text,
                    const QString& answer = QString())
{
    auto* dialog = new TInputTextDialog;
    // All kinds start from the same dialog; the kind passed here makes the difference.
    TMessageBox::setUp(*dialog, kind, title, text);
    // The answer counts for the Text kind alone; for the others the argument is ignored, which is
    // why it may be left out.
    if (kind == TMessageBox::Kind::Text)
        dialog->lineEdit()->setText(answer);
    return dialog;
}

TScreenRegistry::Add information("kit", "message-information",
                                 []
                                 {
                                     return messageBox(TMessageBox::Kind::Information, QStringLiteral("zarvoSoft"),
                                                       QStringLiteral("An assay is already running. You cannot run "
                                                                      "more than one assay at a time."));
                                 });
TScreenRegistry::Add warning("kit", "message-warning",
                             []
                             {
                                 return messageBox(TMessageBox::Kind::Warning, QStringLiteral("Worklist"),
                                                   QStringLiteral("The worklist file could not be read."));
                             });
TScreenRegistry::Add critical("kit", "message-critical",
                              []
                              {
                                  return messageBox(TMessageBox::Kind::Critical, QStringLiteral("Acquisition"),
                                                    QStringLiteral("The instrument does not answer. Check that it "
                                                                   "is switched on and connected."));
                              });
TScreenRegistry::Add question("kit", "message-question",
                              []
                              {
                                  return messageBox(TMessageBox::Kind::Question, QStringLiteral("Quorla"),
                                                    QStringLiteral("Do you really want to exit the program?"));
                              });
// The one message screen that passes an answer, so the input line appears filled in, as when
// renaming something that has a name already.
TScreenRegistry::Add getText("kit", "message-get-text",
                             []
                             {
                                 return messageBox(TMessageBox::Kind::Text, QStringLiteral("Rename Group"),
                                                   QStringLiteral("New name of the group:"),
                                                   QStringLiteral("Controls"));
                             });

// A panel as the acquisition window shows one: a few gain controls under its header.
TScreenRegistry::Add floatingPanel("kit", "floating-panel",
                                   []
                                   {
                                       auto* panel = new TFloatingPanel;
                                       panel->setWindowTitle(QStringLiteral("Gain Controls"));
                                       // Called before the content is added, so the panel is set
                                       // up when its layout is asked for below.
                                       panel->initPanel(QStringLiteral("Show Gain Controls"),
                                                        QStringLiteral("Hide Gain Controls"), QStringLiteral("G"));
                                       auto* form = new QFormLayout;
                                       const char* names[] = {"FSC", "SSC", "FL1", "FL2"};
                                       // Grows by a factor of 2.5 a row: 1, 2.5, 6.25 and 15.625,
                                       // all within the range of 1 to 100. The spin box rounds the
                                       // last to its default two decimals.
                                       double gain = 1.0;
                                       for (const char* name : names)
                                       {
                                           auto* spin = new QDoubleSpinBox(panel);
                                           spin->setRange(1.0, 100.0);
                                           spin->setValue(gain);
                                           gain *= 2.5;
                                           form->addRow(QString::fromLatin1(name), spin);
                                       }
                                       // The form goes into the layout the panel provides for its
                                       // content, rather than replacing the panel's own layout.
                                       panel->panelLayout()->addLayout(form);
                                       panel->resize(240, 170);
                                       return panel;
                                   });

// Docked at the left of a main window, as the program creates it.
TScreenRegistry::Add floatWindow("kit", "float-window",
                                 []
                                 {
                                     // The main window is what the factory returns; the dock, the
                                     // list and the label belong to it once added.
                                     auto* window = new QMainWindow;
                                     auto* dock = new TFloatWindow(window);
                                     dock->setWindowTitle(QStringLiteral("Analyse"));
                                     auto* list = new QListWidget;
                                     // The first arg fills %1 padded to two digits and the second
                                     // fills %2 unpadded: i = 3 gives "A03  Sample 3".
                                     for (int i = 1; i <= 6; ++i)
                                         list->addItem(QStringLiteral("A%1  Sample %2").arg(i, 2, 10, QLatin1Char('0')).arg(i));
                                     dock->setWidget(list);
                                     window->addDockWidget(Qt::LeftDockWidgetArea, dock);
                                     auto* central = new QLabel(QStringLiteral("Plots"));
                                     central->setAlignment(Qt::AlignCenter);
                                     // The central label takes the space beside the dock, so the
                                     // dock is seen at its side and not alone in the window.
                                     window->setCentralWidget(central);
                                     window->resize(520, 260);
                                     return window;
                                 });

TScreenRegistry::Add statusBar("kit", "status-bar",
                               []
                               {
                                   auto* window = new QMainWindow;
                                   auto* bar = new TStatusBar(window);
                                   window->setStatusBar(bar);
                                   // An empty central widget, since the bar is the one thing to be
                                   // seen; the window is kept just 80 high for the same reason.
                                   window->setCentralWidget(new QWidget);
                                   // No timeout is given, so the message stays until another
                                   // replaces it or it is cleared.
                                   bar->showMessage(QStringLiteral("Acquisition finished: 96 wells"));
                                   window->resize(700, 80);
                                   return window;
                               });

// Draws one of three symbols in the given colour. Kind 0 is the sheet, 1 the folder, and any other
// number falls to the default and gives the cross.
QIcon toolIcon(const QColor& colour, int kind)
{
    // Drawn larger than the biggest button, which is 48 pixels, so the icon is scaled down and not
    // up.
    QPixmap pixmap(128, 128);
    // A new pixmap has undefined content; without the fill the area around the symbol would not be
    // transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(150), 6));
    painter.setBrush(colour);
    switch (kind)
    {
    case 0: // new: a sheet
        painter.drawRect(28, 12, 72, 104);
        break;
    case 1: // open: a folder
        painter.drawRoundedRect(10, 34, 108, 78, 10, 10);
        break;
    default: // delete: a cross
        // Replaces the thin dark outline pen: the cross is two lines, which a brush does not fill,
        // so the pen alone must give it its colour and width.
        painter.setPen(QPen(colour, 20, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(28, 28, 100, 100);
        painter.drawLine(100, 28, 28, 100);
        break;
    }
    return QIcon(pixmap);
}

TScreenRegistry::Add toolButtons("kit", "tool-buttons",
                                 []
                                 {
                                     auto* row = new QWidget;
                                     auto* layout = new QHBoxLayout(row);
                                     // Five heights with three symbols each make fifteen buttons,
                                     // and the disabled one added at the end is the sixteenth.
                                     const int heights[] = {16, 24, 32, 40, 48};
                                     const QColor colours[] = {QColor(250, 250, 250), QColor(240, 200, 80),
                                                               QColor(200, 40, 40)};
                                     for (int h : heights)
                                         for (int k = 0; k < 3; ++k)
                                         {
                                             // The index k picks both the colour and the symbol,
                                             // so colour 0 goes with the sheet, 1 with the folder
                                             // and 2 with the cross. The row is the action's
                                             // parent and deletes it.
                                             auto* action = new QAction(toolIcon(colours[k], k), QString(), row);
                                             auto* button = new TToolButton(row);
                                             button->setAction(action);
                                             button->setFixedSize(h, h);
                                             // Aligned at the bottom, so that buttons of different
                                             // heights stand on one line instead of being centred.
                                             layout->addWidget(button, 0, Qt::AlignBottom);
                                         }
                                     // The same red cross as above with its action disabled, to be
                                     // compared with the enabled 32-pixel button.
                                     auto* disabled = new QAction(toolIcon(colours[2], 2), QString(), row);
                                     disabled->setEnabled(false);
                                     auto* button = new TToolButton(row);
                                     button->setAction(disabled);
                                     button->setFixedSize(32, 32);
                                     layout->addWidget(button, 0, Qt::AlignBottom);
                                     return row;
                                 });

// The edit sliders as the plot settings boxes hold them.
QWidget* sliderBox(const QString& title, const std::function<TEditSlider*(QGroupBox*)>& make, double value)
{
    // The box is made first because the callback needs it as the argument for the slider it
    // creates.
    auto* box = new QGroupBox(title);
    auto* layout = new QHBoxLayout(box);
    TEditSlider* slider = make(box);
    slider->setValue(value);
    // What goes into the box is the layout the slider hands out, not the slider as a widget.
    layout->addLayout(slider->sliderLayout());
    box->resize(140, 260);
    return box;
}

// Whole limits, 1 and 100, with a whole start value of 40 inside them.
TScreenRegistry::Add wholeSlider("kit", "edit-slider-whole",
                                 []
                                 {
                                     return sliderBox(
                                         QStringLiteral("Dot Plot"),
                                         [](QGroupBox* box) { return new TEditSlider(QStringLiteral("Dots(%)"), 1, 100, box); },
                                         40);
                                 });
// Limits given as doubles, with one argument more than the whole-number slider takes, and a start
// value that has a fraction.
TScreenRegistry::Add decimalSlider("kit", "edit-slider-decimal",
                                   []
                                   {
                                       return sliderBox(QStringLiteral("Histogram"),
                                                        [](QGroupBox* box)
                                                        { return new TEditSlider(QStringLiteral("sigma"), 0.0, 5.0, 1, box); },
                                                        2.25);
                                   });

// A plot-like child that wants 4:3.
class RatioPlot : public QWidget, public TAspectRatioMixIn
{
public:
    // The size offered is ignored: the ratio is the same at any size. The operands are doubles, as
    // 4 / 3 in integers would be 1.
    double aspectRatio(QSize) override { return 4.0 / 3.0; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QPen(QColor(60, 60, 60), 1));
        // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle's width and
        // height, so the right and bottom edges are pulled in to stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        // Leaves 30 pixels at the left and 25 at the bottom; the label below the axis is drawn in
        // that lower margin.
        const QRect plot = rect().adjusted(30, 10, -10, -25);
        painter.drawLine(plot.bottomLeft(), plot.bottomRight());
        painter.drawLine(plot.bottomLeft(), plot.topLeft());
        QPainterPath curve;
        curve.moveTo(plot.bottomLeft());
        for (int x = 0; x <= plot.width(); x += 2)
        {
            // Distance from the peak in units of the curve's width. The peak is at 45% of the plot
            // and the unit is 12% of it: in a plot 200 wide, x = 90 gives t = 0 and x = 114 gives
            // t = 1.
            const double t = (x - plot.width() * 0.45) / (plot.width() * 0.12);
            // Widget coordinates grow downwards, so the height is subtracted from the bottom. At t
            // = 0 the exponential is 1 and the curve reaches 90% of the plot's height; at the left
            // edge t is -3.75 and the curve lies almost on the axis.
            curve.lineTo(plot.left() + x, plot.bottom() - plot.height() * 0.9 * std::exp(-t * t / 2));
        }
        painter.setPen(QPen(QColor(30, 90, 170), 2));
        painter.drawPath(curve);
        painter.setPen(Qt::black);
        // The rectangle begins 22 pixels above the lower edge and is 20 high, so the text keeps
        // clear of the axis and the outline.
        painter.drawText(QRect(0, height() - 22, width(), 20), Qt::AlignCenter, QStringLiteral("FL1"));
    }
};

// The alignment is the one thing that varies between the three frames, so they can be compared
// side by side.
QWidget* ratioFrame(int alignment)
{
    auto* frame = new TAspectRatioWidget;
    frame->setFrameShape(QFrame::Box);
    // Needed for the palette's window colour to be painted; the area the child leaves free then
    // stands out from the white plot.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, QColor(200, 205, 215));
    frame->setPalette(palette);
    // Twice as wide as high, wider than the child's 4:3. A child filling the height of 200 would
    // be about 267 wide, which leaves some 133 pixels across in which the alignment shows.
    frame->resize(400, 200);
    frame->setAlignment(alignment);
    frame->setWidget(new RatioPlot);
    return frame;
}

TScreenRegistry::Add ratioLeft("kit", "aspect-ratio-left", [] { return ratioFrame(Qt::AlignLeft | Qt::AlignTop); });
TScreenRegistry::Add ratioCentre("kit", "aspect-ratio-centre", [] { return ratioFrame(Qt::AlignCenter); });
TScreenRegistry::Add ratioRight("kit", "aspect-ratio-right", [] { return ratioFrame(Qt::AlignRight | Qt::AlignBottom); });

TScreenRegistry::Add imageWidget("kit", "image-widget",
                                 []
                                 {
                                     // A wide picture, as a report's picture item would hold one.
                                     QImage image(200, 100, QImage::Format_ARGB32);
                                     QPainter painter(&image);
                                     // Runs from the top left to the bottom right corner. Filling
                                     // the whole rectangle with it also gives every pixel a value,
                                     // which a newly made QImage does not have.
                                     QLinearGradient gradient(0, 0, 200, 100);
                                     gradient.setColorAt(0, QColor(30, 90, 170));
                                     gradient.setColorAt(1, QColor(180, 220, 250));
                                     painter.fillRect(image.rect(), gradient);
                                     painter.setRenderHint(QPainter::Antialiasing);
                                     painter.setBrush(QColor(240, 200, 80));
                                     // Without this the circle would get an outline in the
                                     // painter's default pen.
                                     painter.setPen(Qt::NoPen);
                                     painter.drawEllipse(QPoint(150, 40), 22, 22);
                                     // Ends the painting before the image is handed over, so the
                                     // widget receives the finished picture and no painter is
                                     // still active on it.
                                     painter.end();
                                     auto* widget = new TImageWidget;
                                     // A square widget for a picture twice as wide as high, so the
                                     // screen shows how the widget deals with a shape that does
                                     // not match its own.
                                     widget->resize(300, 300);
                                     widget->slotSetImage(image);
                                     return widget;
                                 });
} // namespace
