/*
 * Runs the tray questions as a modal dialog. The place questions all go through AskPlace, which
 * paints the tray with Prepare, presets the caller's selection, waits in Ask and copies the
 * selection back. ShowTrayMessage takes the same route without a selection. Buttons and keys end
 * in the same two handlers, whose codes 1 and 2 must match those listed in Ask.
 */
#include "loader/TAAutoLoaderMsg.h"

#include "loader/TAutoLoaderBase.h"
#include "vcl/TModalChoice.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace
{
// The instrument with its tray out, drawn once.
QPixmap TrayPicture()
{
    QPixmap picture(200, 110);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    painter.setBrush(QColor(220, 220, 225));
    painter.drawRoundedRect(QRect(20, 10, 160, 70), 8, 8);
    // Drawn after the body so that the tray covers its lower edge and appears to stick out.
    painter.setBrush(QColor(160, 160, 170));
    painter.drawRect(QRect(50, 70, 100, 30));
    painter.setBrush(QColor(90, 150, 220));
    painter.drawEllipse(QRect(150, 24, 14, 14));
    return picture;
}
} // namespace

TAAutoLoaderMsg::TAAutoLoaderMsg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AAutoLoaderMsg"));
    setWindowTitle(QStringLiteral("Tray Message"));
    setFixedSize(470, 265);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(10, 10, 200, 110);
    Image1->setPixmap(TrayPicture());
    LMsg = new QLabel(this);
    LMsg->setObjectName(QStringLiteral("LMsg"));
    LMsg->setGeometry(10, 125, 198, 100);
    LMsg->setWordWrap(true);
    LMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1 = new QLabel(QStringLiteral("Click on a well or tube to select it."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(226, 244, 234, 16);
    AutoLoaderBase = new TAutoLoaderBase(this);
    AutoLoaderBase->move(226, 8);
    BtOK = new QPushButton(QStringLiteral("&OK"), this);
    BtOK->setObjectName(QStringLiteral("BtOK"));
    BtOK->setGeometry(10, 232, 90, 25);
    BtCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtCancel->setObjectName(QStringLiteral("BtCancel"));
    BtCancel->setGeometry(110, 232, 90, 25);
    for (QPushButton* button : {BtOK, BtCancel})
    {
        // Stops Qt from making a focused button the default one, leaving Enter to FormKeyDown.
        button->setAutoDefault(false);
        button->installEventFilter(this);
    }
    AutoLoaderBase->installEventFilter(this);
    connect(BtOK, &QPushButton::clicked, this, [this] { BtOKClick(); });
    connect(BtCancel, &QPushButton::clicked, this, [this] { BtCancelClick(); });
    // FormCreate: OK exactly while a place or well is selected.
    AutoLoaderBase->OnSelectionChanged = [this] { BtOK->setEnabled(AutoLoaderBase->SelColumn != 0); };
}

// Returns true when the key is used up. Enter counts as used even while OK is disabled, so it
// cannot trigger anything else.
bool TAAutoLoaderMsg::FormKeyDown(int key)
{
    switch (key)
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (BtOK->isEnabled())
            BtOK->click();
        return true;
    case Qt::Key_Escape:
        // Goes through Cancel to give 2. QDialog's own Escape handling would reject with 0, which
        // callers read as "could not be shown".
        BtCancel->click();
        return true;
    default:
        return false;
    }
}

void TAAutoLoaderMsg::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event->key()))
        event->accept();
    else
        QDialog::keyPressEvent(event);
}

// Installed on the two buttons and the tray frame, so Enter and Escape work whichever of them has
// the focus; other keys go on as usual.
bool TAAutoLoaderMsg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TAAutoLoaderMsg::BtOKClick()
{
    done(1);
}

void TAAutoLoaderMsg::BtCancelClick()
{
    done(2);
}

// Repaints the wash places for each question, because the dialog can be reused and ShowTrayMessage
// leaves place 10 in another colour with its letter hidden.
void TAAutoLoaderMsg::Prepare(const QString& message)
{
    Label1->clear();
    LMsg->setText(message);
    for (int place : {11, 13, 16})
        AutoLoaderBase->SetTubeColor(place, TAutoLoaderBase::kYellow);
    for (int place : {12, 14, 15})
        AutoLoaderBase->SetTubeColor(place, TAutoLoaderBase::kAqua);
    AutoLoaderBase->SetTubeColor(10, TAutoLoaderBase::kOrange);
    AutoLoaderBase->PlaceLetter(10)->show();
}

int TAAutoLoaderMsg::Ask(const QString& message)
{
    return AskModalChoice(*this, message, {{BtOK, QStringLiteral("&OK"), 1}, {BtCancel, QStringLiteral("Cancel"), 2}});
}

int TAAutoLoaderMsg::AskWell(const QString& message, int& row, int& column)
{
    // A wash place of 0 means that none is offered.
    return AskPlace(message, row, column, 0);
}

int TAAutoLoaderMsg::AskBackflushPlace(const QString& message, int& row, int& column)
{
    return AskPlace(message, row, column, 11);
}

int TAAutoLoaderMsg::AskQuickCleanPlace(const QString& message, int& row, int& column)
{
    return AskPlace(message, row, column, 14);
}

// On entry row and column are the selection to start from; on return they hold the answer. They
// are overwritten after Cancel too, so a caller must look at the result before using them.
int TAAutoLoaderMsg::AskPlace(const QString& message, int& row, int& column, int washPlace)
{
    Prepare(message);
    AutoLoaderBase->SetTubeEnabled(10, false);
    AutoLoaderBase->SetSelectable(true);
    AutoLoaderBase->SetSelection(row, column);
    if (washPlace)
    {
        AutoLoaderBase->SetTubeEnabled(washPlace, true);
        // OK is set explicitly to fit the starting selection, where column 0 means that nothing is
        // chosen.
        BtOK->setEnabled(column != 0);
    }
    const int result = Ask(message);
    if (result == 0)
    {
        // With no answer, a wash question falls back to its own place: AskBackflushPlace returns
        // row 0, column 11. A plain well question leaves the caller's values alone.
        if (washPlace)
        {
            row = 0;
            column = washPlace;
        }
        return 0;
    }
    row = AutoLoaderBase->SelRow;
    column = AutoLoaderBase->SelColumn;
    return result;
}

int TAAutoLoaderMsg::ShowTrayMessage(const QString& message)
{
    Prepare(message);
    AutoLoaderBase->SetSelectable(false);
    // There is nothing to select, so OK must not wait for a selection.
    BtOK->setEnabled(true);
    const int result = Ask(message);
    // These changes are made after the dialog closes and stay on the frame; the next Prepare sets
    // the colour and letter of place 10 again.
    AutoLoaderBase->PlaceLetter(10)->hide();
    AutoLoaderBase->SetTubeColor(10, TAutoLoaderBase::kLightGreen);
    AutoLoaderBase->PlaceLetter(14)->setText(QStringLiteral("Q"));
    return result;
}
