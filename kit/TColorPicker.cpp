/*
 * Shows one colour as a triangle, two pages of sliders and number fields, and a swatch. The
 * triangle holds the colour: a moved slider or an edited field goes through compose, which hands
 * the new colour to the triangle, and the triangle's colorChanged signal runs setColor, which
 * brings the sliders, fields and new swatch into line. setColor itself does not write to the
 * triangle, so a colour from outside enters through setOldColor.
 */
#include "kit/TColorPicker.h"

#include "kit/QtColorTriangle.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace
{
// The context is the form's name, TColorPickerClass, where tr() in the class would look under
// TColorPicker; translations filed under the one are not found under the other.
QString trForm(const char* text)
{
    return QCoreApplication::translate("TColorPickerClass", text);
}

QLabel* label(QWidget* parent, const char* name, const char* text, const char* toolTip)
{
    auto* l = new QLabel(trForm(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    if (toolTip)
        l->setToolTip(trForm(toolTip));
    return l;
}

// Three characters are enough for the largest value, 359. The range check is added later by
// addColumn, and the starting "0" agrees with the slider's starting value.
QLineEdit* edit(QWidget* parent, const char* name, const char* toolTip)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(3);
    e->setText(QStringLiteral("0"));
    e->setToolTip(trForm(toolTip));
    return e;
}

QSlider* slider(QWidget* parent, const char* name)
{
    auto* s = new QSlider(Qt::Vertical, parent);
    s->setObjectName(QLatin1String(name));
    s->setMinimumWidth(31);
    s->setTickPosition(QSlider::NoTicks);
    s->setRange(0, 255);
    s->setValue(0);
    return s;
}

QFrame* swatch(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::StyledPanel);
    f->setFrameShadow(QFrame::Raised);
    // Without this a child widget does not paint its own Window colour, and setSwatch would change
    // nothing on screen.
    f->setAutoFillBackground(true);
    f->setFixedSize(150, 40);
    return f;
}

// The palette is changed in a copy and set back, which keeps the frame's other colours and makes
// it repaint.
void setSwatch(QFrame* frame, const QColor& colour)
{
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, colour);
    frame->setPalette(palette);
}
} // namespace

TColorPicker::TColorPicker(QWidget* parent)
    : QWidget(parent)
{
    // Has to run first, since the layouts and connections below use the widgets it creates.
    buildForm();

    auto* left = new QVBoxLayout;
    left->addWidget(mColorTriangle);
    left->addStretch();
    left->addWidget(mOldColorLabel);
    left->addWidget(mOldColor);
    left->addStretch();
    left->addWidget(mNewColorLabel);
    left->addWidget(mNewColor);

    auto* rgb = new QHBoxLayout(mRGBWidget);
    rgb->setSpacing(10);
    addColumn(rgb, mRedLabel, mRedEdit, mRedSlider, 255);
    addColumn(rgb, mGreenLabel, mGreenEdit, mGreenSlider, 255);
    addColumn(rgb, mBlueLabel, mBlueEdit, mBlueSlider, 255);
    auto* hsv = new QHBoxLayout(mHSVWidget);
    addColumn(hsv, mHueLabel, mHueEdit, mHueSlider, 359);
    addColumn(hsv, mSaturationLabel, mSaturationEdit, mSaturationSlider, 255);
    addColumn(hsv, mValueLabel, mValueEdit, mValueSlider, 255);

    auto* right = new QVBoxLayout;
    right->addWidget(mTabWidget);
    auto* all = new QHBoxLayout(this);
    all->addLayout(left);
    all->addSpacing(10);
    all->addLayout(right);

    // Connected last, so that the ranges and starting values set above do not reach the slots.
    connect(mColorTriangle, &QtColorTriangle::colorChanged, this, &TColorPicker::setColor);
    for (QSlider* s : {mRedSlider, mGreenSlider, mBlueSlider, mHueSlider, mSaturationSlider, mValueSlider})
        connect(s, &QSlider::valueChanged, this, &TColorPicker::sliderChanged);
    // editingFinished comes on Enter or when the focus leaves, not at each key, and with a
    // validator only for an acceptable text, so a half-typed number does not change the colour.
    for (QLineEdit* e : {mRedEdit, mGreenEdit, mBlueEdit, mHueEdit, mSaturationEdit, mValueEdit})
        connect(e, &QLineEdit::editingFinished, this, &TColorPicker::editChanged);
}

void TColorPicker::buildForm()
{
    setObjectName(QStringLiteral("TColorPickerClass"));
    setWindowTitle(trForm("TColorPicker"));
    mColorTriangle = new QtColorTriangle(this);
    mColorTriangle->setObjectName(QStringLiteral("mColorTriangle"));
    mColorTriangle->setFixedSize(150, 150);
    mOldColor = swatch(this, "mOldColor");
    mNewColor = swatch(this, "mNewColor");
    mOldColorLabel = new QLabel(trForm("Current Color:"), this);
    mOldColorLabel->setObjectName(QStringLiteral("mOldColorLabel"));
    mNewColorLabel = new QLabel(trForm("New Color:"), this);
    mNewColorLabel->setObjectName(QStringLiteral("mNewColorLabel"));

    mTabWidget = new QTabWidget(this);
    mTabWidget->setObjectName(QStringLiteral("mTabWidget"));
    // Created without a parent; addTab below gives both pages to the tab widget, which then owns
    // them.
    mRGBWidget = new QWidget;
    mRGBWidget->setObjectName(QStringLiteral("mRGBWidget"));
    mHSVWidget = new QWidget;
    mHSVWidget->setObjectName(QStringLiteral("mHSVWidget"));
    mTabWidget->addTab(mRGBWidget, trForm("RGB"));
    mTabWidget->addTab(mHSVWidget, trForm("HSB"));
    mTabWidget->setCurrentWidget(mHSVWidget);

    mRedSlider = slider(mRGBWidget, "mRedSlider");
    mGreenSlider = slider(mRGBWidget, "mGreenSlider");
    mBlueSlider = slider(mRGBWidget, "mBlueSlider");
    mHueSlider = slider(mHSVWidget, "mHueSlider");
    // Hue is an angle on the colour circle, so it ends at 359: 360 would be the same hue as 0.
    mHueSlider->setRange(0, 359);
    mSaturationSlider = slider(mHSVWidget, "mSaturationSlider");
    mValueSlider = slider(mHSVWidget, "mValueSlider");

    mRedEdit = edit(mRGBWidget, "mRedEdit", "Red (0-255)");
    mGreenEdit = edit(mRGBWidget, "mGreenEdit", "Green (0-255)");
    mBlueEdit = edit(mRGBWidget, "mBlueEdit", "Blue (0-255)");
    mHueEdit = edit(mHSVWidget, "mHueEdit", "Hue (0-359)");
    mSaturationEdit = edit(mHSVWidget, "mSaturationEdit", "Saturation (0-255)");
    mValueEdit = edit(mHSVWidget, "mValueEdit", "Brightness");
    mValueEdit->setStatusTip(trForm("Brightness (0-255)"));

    mRedLabel = label(mRGBWidget, "mRedLabel", "Red", "Red");
    mGreenLabel = label(mRGBWidget, "mGreenLabel", "Green", "Green");
    mBlueLabel = label(mRGBWidget, "mBlueLabel", "Blue", "Blue");
    mHueLabel = label(mHSVWidget, "mHueLabel", "Hue", "Hue");
    mSaturationLabel = label(mHSVWidget, "mSaturationLabel", "Sat", "Saturation");
    mValueLabel = label(mHSVWidget, "mValueLabel", "Bright", "Brightness");
}

// The field's validator and the slider get the same maximum, so that a number accepted in the
// field is one the slider can show. Adding the column to the row hands over its ownership.
void TColorPicker::addColumn(QHBoxLayout* row, QLabel* label, QLineEdit* edit, QSlider* slider, int maximum)
{
    auto* column = new QVBoxLayout;
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addWidget(edit, 0, Qt::AlignHCenter);
    column->addWidget(slider, 0, Qt::AlignHCenter);
    edit->setValidator(new QIntValidator(0, maximum, this));
    slider->setMaximum(maximum);
    row->addLayout(column);
}

// Leaves the new swatch, sliders and fields alone; they follow through setColor when the triangle
// signals its colour.
void TColorPicker::setOldColor(const QColor& color)
{
    setSwatch(mOldColor, color);
    mColorTriangle->setColor(color);
}

QColor TColorPicker::color() const
{
    return mColorTriangle->color();
}

// Blocked sliders and texts set from here raise no change of their own, so the update cannot loop.
void TColorPicker::setColor(const QColor& q)
{
    {
        // All six are blocked before the first is set, or a half-updated colour would get out:
        // going from black to (200, 100, 50), the red slider would make compose send (200, 0, 0)
        // to the triangle.
        const QSignalBlocker red(mRedSlider), green(mGreenSlider), blue(mBlueSlider), hue(mHueSlider),
            saturation(mSaturationSlider), value(mValueSlider);
        mRedSlider->setValue(q.red());
        mGreenSlider->setValue(q.green());
        mBlueSlider->setValue(q.blue());
        // A grey has no hue and hsvHue() gives -1 for it, which the slider holds as its minimum,
        // 0.
        mHueSlider->setValue(q.hsvHue());
        mSaturationSlider->setValue(q.hsvSaturation());
        mValueSlider->setValue(q.value());
    }
    mRedEdit->setText(QString::number(q.red()));
    mGreenEdit->setText(QString::number(q.green()));
    mBlueEdit->setText(QString::number(q.blue()));
    mHueEdit->setText(QString::number(q.hsvHue()));
    mSaturationEdit->setText(QString::number(q.hsvSaturation()));
    mValueEdit->setText(QString::number(q.value()));
    setSwatch(mNewColor, q);
}

// The signal carries only the number, so the slider is found through sender(). Called directly
// there is no sender, and compose returns without a change.
void TColorPicker::sliderChanged(int value)
{
    compose(sender(), value);
}

void TColorPicker::editChanged()
{
    auto* e = qobject_cast<QLineEdit*>(sender());
    if (!e)
        return;
    // A field left as it shows the colour (its focus passing on, the dialog closing) keeps the colour:
    // composed again through hue, saturation and brightness it would come back rounded.
    const std::pair<QLineEdit*, QSlider*> pairs[] = {
        {mRedEdit, mRedSlider}, {mGreenEdit, mGreenSlider},           {mBlueEdit, mBlueSlider},
        {mHueEdit, mHueSlider}, {mSaturationEdit, mSaturationSlider}, {mValueEdit, mValueSlider}};
    // A text that is no number, the empty one included, counts as 0.
    const int value = e->text().toInt();
    for (const auto& [edit, slider] : pairs)
    {
        // The sliders stand for the current colour here, as setColor keeps them: with the red
        // slider at 128, a red field of 128 ends here and one of 130 goes on to compose.
        if (edit == e && slider->value() == value)
            return;
    }
    compose(e, value);
}

// The sender's value with the other two components of its page, as the sliders hold them.
void TColorPicker::compose(QObject* control, int value)
{
    QColor colour;
    // The passed value is used instead of the control's own slider, because after an edit that
    // slider still holds the old number. A hue of 120 with saturation and brightness at 255, for
    // example, gives pure green. Composed colours are fully opaque.
    if (control == mRedSlider || control == mRedEdit)
        colour = QColor(value, mGreenSlider->value(), mBlueSlider->value(), 255);
    else if (control == mGreenSlider || control == mGreenEdit)
        colour = QColor(mRedSlider->value(), value, mBlueSlider->value(), 255);
    else if (control == mBlueSlider || control == mBlueEdit)
        colour = QColor(mRedSlider->value(), mGreenSlider->value(), value, 255);
    else if (control == mHueSlider || control == mHueEdit)
        colour = QColor::fromHsv(value, mSaturationSlider->value(), mValueSlider->value(), 255);
    else if (control == mSaturationSlider || control == mSaturationEdit)
        colour = QColor::fromHsv(mHueSlider->value(), value, mValueSlider->value(), 255);
    else if (control == mValueSlider || control == mValueEdit)
        colour = QColor::fromHsv(mHueSlider->value(), mSaturationSlider->value(), value, 255);
    else
        return;
    if (colour != mColorTriangle->color())
        mColorTriangle->setColor(colour);
}

// Two passes, since the common width is known only after the last label is measured: hints of 28,
// 41 and 33 make every label at least 41 wide, and 30 is the floor.
void TColorPicker::equaliseLabelWidths()
{
    const QList<QLabel*> labels = {mRedLabel, mGreenLabel, mBlueLabel, mHueLabel, mSaturationLabel, mValueLabel};
    int width = 30;
    for (QLabel* l : labels)
        width = std::max(width, l->sizeHint().width());
    for (QLabel* l : labels)
        l->setMinimumWidth(width);
    mLabelsEqualised = true;
}

bool TColorPicker::event(QEvent* event)
{
    // Font and style are settled only when the widget is polished, so widths measured in the
    // constructor could be wrong. Waiting also lets a subclass's override run, which a call from
    // the constructor would not. The flag limits this to the first time.
    if (event->type() == QEvent::Polish && !mLabelsEqualised)
        equaliseLabelWidths();
    return QWidget::event(event);
}

void TColorPicker::showEvent(QShowEvent* event)
{
    // Chosen at each show from the page in front, so that focus given to the picker lands in that
    // page's first field.
    setFocusProxy(mTabWidget->currentWidget() == mHSVWidget ? mHueEdit : mRedEdit);
    QWidget::showEvent(event);
}
