/*
 * Shows a gate's name and definition for correction, with red for what is wrong and green for the
 * rest. ShowGateError takes the message, the texts and the verdicts from its caller, fills and
 * colours the fields and runs the modal choice. The dialog does not check the text itself: after a
 * result of 1 the caller reads the edited values through the two getters. Each call overwrites
 * both fields, so they have to be read before the next one.
 */
#include "dialogs/TAGateError.h"

#include "vcl/TFrameworkLook.h"
#include "vcl/TModalChoice.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
// Replaces the widget's own style sheet as a whole, so the colour of an earlier showing cannot
// remain.
void Colour(QWidget* widget, bool red)
{
    widget->setStyleSheet(red ? QStringLiteral("color: red;") : QStringLiteral("color: green;"));
}
} // namespace

TAGateError::TAGateError(QWidget* mainForm) : QDialog(mainForm)
{
    setObjectName(QStringLiteral("AGateError"));
    setWindowTitle(QStringLiteral("Gate Error"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(415, 204);
    ApplyFrameworkLook(this);
    // Appended, because setStyleSheet alone would replace the sheet already set. The frameless
    // window has no edge but this one.
    setStyleSheet(styleSheet() + QStringLiteral("QDialog { border: 1px solid #6f8fb0; }"));
    LbErrorMsg = new QLabel(this);
    LbErrorMsg->setObjectName(QStringLiteral("LbErrorMsg"));
    LbErrorMsg->setWordWrap(true);
    auto* nameLabel = new QLabel(QStringLiteral("Name:"), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    editGateName = new QLineEdit(this);
    editGateName->setObjectName(QStringLiteral("editGateName"));
    Label2 = new QLabel(QStringLiteral("Definition:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    editGateDef = new QLineEdit(this);
    editGateDef->setObjectName(QStringLiteral("editGateDef"));
    lbNameChars = new QLabel(
        QStringLiteral("Name may be composed of any printable characters except for the following:\r\ncomma, "
                       "semicolon, 'AND', 'OR', 'NOT', '&&', '/', '|', '!', '(', ')', names of the form 'Rn' where "
                       "'n' is an integer.")
            .replace(QLatin1String("\r\n"), QLatin1String("\n"))
            // The caption's "&&" shows as one "&", as the toolkit's labels show it.
            .replace(QLatin1String("&&"), QLatin1String("&")),
        this);
    lbNameChars->setObjectName(QStringLiteral("lbNameChars"));
    lbNameChars->setWordWrap(true);
    QFont small = lbNameChars->font();
    // A font of 10 points becomes 8.5; the F variants keep the fraction.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lbNameChars->setFont(small);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // The codes 1 and 2 must agree with those given to AskModalChoice in ShowGateError.
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
    auto* fields = new QGridLayout;
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(editGateName, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(editGateDef, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {BtnOK, BtnCancel})
    {
        button->setAutoDefault(false);
        button->setMinimumWidth(80);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LbErrorMsg);
    layout->addLayout(fields);
    layout->addWidget(lbNameChars);
    layout->addStretch();
    layout->addLayout(buttons);
}

int TAGateError::ShowGateError(const QString& message, const QString& gateName, const QString& definition,
                               bool nameError, bool definitionError, bool nameOnly, bool nameRulesBroken)
{
    LbErrorMsg->setText(message);
    editGateName->setText(gateName);
    editGateDef->setText(definition);
    Colour(editGateName, nameError);
    Colour(editGateDef, definitionError);
    // With nameOnly the definition is hidden but still filled in, so GetGateDefinition returns the
    // text that was passed.
    Label2->setVisible(!nameOnly);
    editGateDef->setVisible(!nameOnly);
    // Two flags work on the rules text: nameError shows it, nameRulesBroken colours it. A name
    // that is wrong for another reason thus appears in red above rules in green.
    lbNameChars->setVisible(nameError);
    Colour(lbNameChars, nameRulesBroken);
    return AskModalChoice(*this, message, {{BtnOK, BtnOK->text(), 1}, {BtnCancel, BtnCancel->text(), 2}}, 0);
}

QString TAGateError::GetGateName() const
{
    return editGateName->text();
}

QString TAGateError::GetGateDefinition() const
{
    return editGateDef->text();
}

void TAGateError::showEvent(QShowEvent* event)
{
    // The parent may be a widget inside a window, so its top-level window is taken, whose geometry
    // is in screen coordinates. Without a parent the dialog is not moved here.
    if (QWidget* owner = parentWidget())
        move(owner->window()->geometry().center() - rect().center());
    QDialog::showEvent(event);
}
