/*
 * Asks for a percentage of dots from 1 to 100 in a small frameless modal dialog centred on its
 * owner's window. Execute loads the current percentage into the spin box and runs the question.
 * The caller then reads the answer from the spin box through GetDotsToDisplay, which changes
 * nothing itself.
 */
#include "dialogs/TACustomDotsToDisplay.h"

#include "vcl/TFrameworkLook.h"
#include "vcl/TModalChoice.h"
#include "vcl/TVclFormat.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TACustomDotsToDisplay::TACustomDotsToDisplay(QWidget* mainForm) : QDialog(mainForm)
{
    setObjectName(QStringLiteral("ACustomDotsToDisplay"));
    setWindowTitle(QStringLiteral("Dots to display"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(275, 142);
    ApplyFrameworkLook(this);
    // Appended to the present style sheet, because setting the border alone would discard what is
    // already there.
    setStyleSheet(styleSheet() + QStringLiteral("QDialog { border: 1px solid #6f8fb0; }"));
    auto* label = new QLabel(QStringLiteral("% Dots to display:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    editDTD = new QSpinBox(this);
    editDTD->setObjectName(QStringLiteral("editDTD"));
    // The range must precede setValue in Execute: a spin box stops at 99 by default, so 100 would
    // be cut.
    editDTD->setRange(1, 100);
    editDTD->setSingleStep(1);
    editDTD->setValue(40);
    editDTD->findChild<QLineEdit*>()->setMaxLength(3);
    editDTD->installEventFilter(this);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(1); });
    // Cancel ends with 2, not QDialog::Rejected, which is 0.
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(editDTD);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BtnOK, BtnCancel})
    {
        // Keeps Enter in the spin box from clicking a button.
        button->setAutoDefault(false);
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(buttons);
}

int TACustomDotsToDisplay::Execute(double percent)
{
    // Out-of-range values are clamped: 0 shows as 1, 250 as 100.
    editDTD->setValue(static_cast<int>(Vcl::Round(percent)));
    return AskModalChoice(*this, windowTitle(), {{BtnOK, BtnOK->text(), 1}, {BtnCancel, BtnCancel->text(), 2}}, 0);
}

bool TACustomDotsToDisplay::eventFilter(QObject* object, QEvent* event)
{
    // The large step is 5, where the spin box's own page keys step by 10.
    if (object == editDTD && event->type() == QEvent::KeyPress)
    {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
        {
            editDTD->stepBy(key == Qt::Key_PageUp ? 5 : -5);
            // Consumed, or the spin box would add its own step of 10.
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

// Holds the edited value after Cancel too, so check Execute's result first.
int TACustomDotsToDisplay::GetDotsToDisplay() const
{
    return editDTD->value();
}

void TACustomDotsToDisplay::showEvent(QShowEvent* event)
{
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}
