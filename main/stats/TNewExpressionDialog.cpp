/*
 * Lets the user name and type an expression, with OK following the state of the name. Each change
 * of the name runs slotValidate(), which marks the field and switches the button; accept() then
 * relies on that button state and checks the expression itself. An event filter on the dialog and
 * both fields takes over Return, Enter and Tab. The caller reads the result through name() and
 * expressionText().
 */
#include "stats/TNewExpressionDialog.h"

#include "regions/TStatItem.h"
#include "regions/TStatTemplate.h"
#include "stats/TStatTextEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
void makeNonBold(QWidget* widget)
{
    QFont font = widget->font();
    font.setBold(false);
    widget->setFont(font);
}
} // namespace

TNewExpressionDialog::TNewExpressionDialog(QWidget* parent, TStatTemplate* statTemplate, const QString& name,
                                           const QString& expression)
    : QDialog(parent)
    , mTemplate(statTemplate)
{
    // Must come first: it creates the widgets used below, and it also fills in the default name
    // and clears the editor, which would overwrite the caller's texts if it ran later.
    setupUi();
    makeNonBold(mStatNameLE);
    makeNonBold(mExpressionTE);
    // Connected before setName(), so a proposed name that changes the field is validated at once.
    // During construction the virtual slotValidate() and validate() resolve to this class's
    // versions, not to a subclass's.
    connect(mStatNameLE, &QLineEdit::textChanged, this, &TNewExpressionDialog::slotValidate);
    setName(proposedName(statTemplate, name));
    setExpressionText(expression);
    // The fields need the filter themselves, because they would otherwise handle Return or Tab
    // before the dialog sees the key.
    installEventFilter(this);
    mStatNameLE->installEventFilter(this);
    mExpressionTE->installEventFilter(this);

    // These two words are offered even without a template; the template's stat names follow them.
    QStringList words = {QStringLiteral("{DILUTION}"), QStringLiteral("{ORIGINAL VOLUME}")};
    if (statTemplate)
    {
        for (int row = 1; row < statTemplate->rowCount(); ++row)
        {
            const QStandardItem* cell = statTemplate->item(row, TStatTemplate::kStatNameColumn);
            if (!TStatItem::isStatItem(cell))
                continue;
            // An expression over expressions would depend on the order in which they are evaluated.
            if (mExcludeExpressions && statTemplate->isExpressionRow(row))
                continue;
            words.append(cell->text());
        }
    }
    mExpressionTE->setStatWords(words);
}

// The template's own rule for new stats, so a proposal never collides (Stat and Stat2 give Stat3).
QString TNewExpressionDialog::proposedName(const TStatTemplate* statTemplate, const QString& name)
{
    // An empty name is passed through unnumbered, so validate() can report it as empty.
    if (!statTemplate || name.isEmpty())
        return name;
    return statTemplate->distinctName(name);
}

void TNewExpressionDialog::setupUi()
{
    setObjectName(QStringLiteral("TNewExpressionDialogClass"));
    resize(444, 426);
    setMinimumSize(400, 420);
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));

    mStatNameW = new QWidget(this);
    mStatNameW->setObjectName(QStringLiteral("mStatNameW"));
    auto* nameRow = new QHBoxLayout(mStatNameW);
    nameRow->setSpacing(5);
    nameRow->setContentsMargins(0, 2, 2, 2);
    mNameLabel = new QLabel(mStatNameW);
    mNameLabel->setObjectName(QStringLiteral("label"));
    QFont bold = mNameLabel->font();
    bold.setBold(true);
    mNameLabel->setFont(bold);
    mNameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mNameLabel->setMinimumWidth(110);
    nameRow->addWidget(mNameLabel);
    mStatNameLE = new QLineEdit(mStatNameW);
    mStatNameLE->setObjectName(QStringLiteral("mStatNameLE"));
    nameRow->addWidget(mStatNameLE);
    vertical->addWidget(mStatNameW);

    auto* editorColumn = new QWidget(this);
    editorColumn->setObjectName(QStringLiteral("widget"));
    auto* column = new QVBoxLayout(editorColumn);
    column->setContentsMargins(0, 0, 0, 0);
    mExpressionLabel = new QLabel(editorColumn);
    mExpressionLabel->setObjectName(QStringLiteral("label_2"));
    mExpressionLabel->setFont(bold);
    column->addWidget(mExpressionLabel);
    mExpressionTE = new TStatTextEdit(editorColumn);
    mExpressionTE->setObjectName(QStringLiteral("mExpressionTE"));
    mExpressionTE->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(mExpressionTE);
    vertical->addWidget(editorColumn);

    mHelpLabel = new QLabel(this);
    mHelpLabel->setObjectName(QStringLiteral("mHelpLabel"));
    QFont helpFont(QStringLiteral("Verdana"), 10);
    helpFont.setStyleStrategy(QFont::PreferAntialias);
    mHelpLabel->setFont(helpFont);
    mHelpLabel->setWordWrap(true);
    mHelpLabel->setMargin(0);
    mHelpLabel->setIndent(2);
    QSizePolicy helpPolicy = mHelpLabel->sizePolicy();
    helpPolicy.setHorizontalStretch(150);
    mHelpLabel->setSizePolicy(helpPolicy);
    vertical->addWidget(mHelpLabel);

    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mOkButton = new QPushButton(this);
    mOkButton->setObjectName(QStringLiteral("mOkButton"));
    // Without focus on the buttons the keyboard stays with the two text fields, and clicking a
    // button does not take the cursor out of the editor.
    mOkButton->setFocusPolicy(Qt::NoFocus);
    // Neither button becomes a default button, so Return is left to the event filter.
    mOkButton->setAutoDefault(false);
    buttons->addWidget(mOkButton);
    mCancelButton = new QPushButton(this);
    mCancelButton->setObjectName(QStringLiteral("mCancelButton"));
    mCancelButton->setFocusPolicy(Qt::NoFocus);
    mCancelButton->setAutoDefault(false);
    buttons->addWidget(mCancelButton);
    vertical->addLayout(buttons);

    // This is the class's own accept() with its checks, while Cancel goes straight to QDialog.
    connect(mOkButton, &QPushButton::clicked, this, &TNewExpressionDialog::accept);
    connect(mCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Last, because it sets texts on the labels, fields and buttons created above.
    retranslateUi();
}

void TNewExpressionDialog::retranslateUi()
{
    setWindowTitle(tr("Create Expression"));
    mNameLabel->setText(tr("Expression Name:"));
    mStatNameLE->setText(tr("Expression"));
    mExpressionLabel->setText(tr("Expression:"));
    mExpressionTE->setPlainText(QString());
    const QString indent = QStringLiteral("&nbsp;&nbsp;");
    // A single arg() call replaces every %1, so each tip line gets the same indent. The text must
    // contain no other numbered marker that expects a value.
    mHelpLabel->setText(
        tr("<html><body style=\"font-family:'Verdana'; font-size:10pt;\">"
           "<p style=\"margin:0;\"><span style=\"font-family:'Arial Narrow'; font-weight:600;\">Tips:</span><br/>"
           "%1<span style=\"font-family:'Arial Narrow';\">Enter an algebraic expression using stat names within "
           "double square brackets.</span><br/>"
           "%1<span style=\"font-family:'Arial Narrow';\">Typical operators: <b>+</b>, <b>-</b>, <b>*</b>, "
           "<b>/</b>, <b>^</b> (^ = exponentiation), et.al.</span><br/>"
           "%1<span style=\"font-family:'Arial Narrow';\">Use parentheses to group terms; use spaces for "
           "readability.</span><br/>"
           "%1<span style=\"font-family:'Arial Narrow';\"><b>[[MyStat]]</b> references the value of MyStat for "
           "the current sample.</span><br/>"
           "%1<span style=\"font-family:'Arial Narrow';\"><b>[[B02:MyStat]]</b> references the value of MyStat "
           "for the sample in well B02.</span><br/>"
           "%1<span style=\"font-family:'Arial Narrow';\"><b>[[TUBE04:MyStat]]</b> references the value of MyStat "
           "for Tube 04.</span><br/>"
           "%1<span style=\"font-family:'Arial Narrow';\">Right-click to obtain a list of the available stat "
           "names, Ctrl+right click for well-specific stats.</span><br/>"
           "%1<span style=\"font-family:'Arial Narrow';\">Expressions must not reference other "
           "expressions.</span><br/>"
           "%1<span style=\"font-family:'Arial Narrow';\">Example: [[R1.Mean]] / [[B02:R1.Mean]]</span></p>"
           "</body></html>")
            .arg(indent));
    mOkButton->setText(tr("OK"));
    mCancelButton->setText(tr("Cancel"));
}

QString TNewExpressionDialog::name() const
{
    return mStatNameLE->text();
}

void TNewExpressionDialog::setName(const QString& name)
{
    mStatNameLE->setText(name);
}

QString TNewExpressionDialog::expressionText() const
{
    return mExpressionTE->toPlainText();
}

void TNewExpressionDialog::setExpressionText(const QString& text)
{
    mExpressionTE->setPlainText(text);
}

// A name field out of use must not keep OK disabled for a name it no longer asks for.
void TNewExpressionDialog::setNameVisible(bool visible)
{
    // The enabled state has to be set before validating, since validate() tests it to decide
    // whether the name counts. The label sits in the same row widget and disappears with the
    // field.
    mStatNameLE->setEnabled(visible);
    mStatNameW->setVisible(visible);
    slotValidate();
}

// Unlike setNameVisible(), this leaves the name readable on screen; a disabled name is not
// checked, so a fixed name that the template already holds does not block OK.
void TNewExpressionDialog::setNameEnabled(bool enabled)
{
    mStatNameLE->setEnabled(enabled);
    slotValidate();
}

void TNewExpressionDialog::setHelpText(const QString& text)
{
    mHelpLabel->setText(text);
}

// Within this class only this slot sets the button's state, and accept() reads it, so any change
// that affects the name check has to end here.
void TNewExpressionDialog::slotValidate()
{
    mOkButton->setEnabled(validate());
}

// Judges the name alone. An empty expression leaves OK enabled and is caught in accept(), so the
// button does not flicker while the expression is being written.
bool TNewExpressionDialog::validate()
{
    if (!mStatNameLE->isEnabled())
        return true;
    const QString text = name();
    if (text.isEmpty())
    {
        markFieldError(mStatNameLE, true, tr("The stat name can't be empty."));
        return false;
    }
    // The template may be destroyed while the dialog is open, which clears the pointer; this test
    // must stay ahead of the hasStat() call.
    if (!mTemplate)
    {
        markFieldError(mStatNameLE, true, tr("Unexpected error: null TStatTemplate reference."));
        return false;
    }
    if (mTemplate->hasStat(text))
    {
        markFieldError(mStatNameLE, true, tr("The name \"%1\" is already used for another stat.").arg(text));
        return false;
    }
    // Clears the colour and tool tip left by an earlier failure, for example once "Stat" has been
    // changed to an unused "Stat3".
    markFieldError(mStatNameLE, false, QString());
    return true;
}

void TNewExpressionDialog::markFieldError(QWidget* widget, bool invalid, const QString& message)
{
    // Inactive too: the marking must not vanish while another window has the focus.
    QPalette palette = widget->palette();
    // Works on a copy of the widget's palette, so the other colour roles stay as they are; only
    // the field's background turns red or white.
    const QColor base = invalid ? QColor(255, 160, 160) : QColor(Qt::white);
    palette.setColor(QPalette::Active, QPalette::Base, base);
    palette.setColor(QPalette::Inactive, QPalette::Base, base);
    widget->setPalette(palette);
    widget->setToolTip(invalid ? message : QString());
}

// Return and Enter reach here too, so an invalid name (OK disabled) must not slip through them.
void TNewExpressionDialog::accept()
{
    if (!mOkButton->isEnabled())
        return;
    // Spaces or blank lines alone count as empty; the dialog simply stays open, without a message.
    if (expressionText().trimmed().isEmpty())
        return;
    QDialog::accept();
}

// Return and Enter accept even inside the multi-line editor, so an expression stays on one line.
bool TNewExpressionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
    {
        // Modifiers are not looked at, so Shift+Return acts like Return.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
        {
            accept();
            // The key is consumed even when accept() refuses, so the editor gets no line break.
            return true;
        }
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        {
            // With two stops, Tab and Shift+Tab both just switch to the other field; a key that
            // reaches the dialog itself goes to the name. If the name field is disabled,
            // setFocus() has no effect and the focus stays in the editor, which gets no tab
            // character either.
            if (watched == mStatNameLE)
                mExpressionTE->setFocus(Qt::TabFocusReason);
            else
                mStatNameLE->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
