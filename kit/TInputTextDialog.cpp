#include "kit/TInputTextDialog.h"

#include "kit/TLogoPicture.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
struct Icons
{
    QPixmap question;
    QPixmap information;
    QPixmap warning;
    QPixmap critical;
};

// Created at the first dialog and kept for the process: the style draws them once.
const Icons& icons()
{
    // Filled on the first call only, which needs a running QApplication because it creates a
    // widget.
    static const Icons shared = []
    {
        QMessageBox box;
        Icons made;
        // Setting a standard icon makes the box fetch the style's pixmap, which iconPixmap then
        // returns; one box, never shown, serves all four.
        const auto take = [&box](QMessageBox::Icon icon)
        {
            box.setIcon(icon);
            return box.iconPixmap();
        };
        made.question = take(QMessageBox::Question);
        made.information = take(QMessageBox::Information);
        made.warning = take(QMessageBox::Warning);
        made.critical = take(QMessageBox::Critical);
        return made;
    }();
    return shared;
}
} // namespace

const QPixmap& TInputTextDialog::questionIcon() { return icons().question; }
const QPixmap& TInputTextDialog::informationIcon() { return icons().information; }
const QPixmap& TInputTextDialog::warningIcon() { return icons().warning; }
const QPixmap& TInputTextDialog::criticalIcon() { return icons().critical; }

TInputTextDialog::TInputTextDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    icons();
    setupUi();
    // The dialog's size follows its contents rather than the form's fixed frame.
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(layoutWidget);

    // The box creates these buttons when setupUi sets its standard buttons, so the lookup has to
    // come after that call. The box keeps owning them.
    mOkButton = mButtonBox->button(QDialogButtonBox::Ok);
    mCancelButton = mButtonBox->button(QDialogButtonBox::Cancel);
    // Connected at the buttons themselves, since the box's own accepted and rejected signals are
    // not tied to the dialog.
    connect(mOkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(mCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // As the default button, OK is also pressed by Enter in the line edit.
    mOkButton->setDefault(true);

    QFont font = mMessage->font();
    font.setPointSize(font.pointSize() + 2);
    mMessage->setFont(font);

    setIcon(questionIcon());

    const QPixmap logo = logoPicture();
    mLogo->setPixmap(logo);
    // The extra 6 pixels give the label some height beyond the picture: a 96x24 logo gets at least
    // 96x30. The fixed policy below keeps the layout from stretching it.
    mLogo->setMinimumSize(logo.width(), logo.height() + 6);
    mLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    raise();
}

void TInputTextDialog::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TInputTextDialogClass"));
    resize(416, 152);
    QPalette palette = this->palette();
    // All three groups are set, so the white background stays when the window loses focus or is
    // disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    {
        palette.setBrush(group, QPalette::Base, QColor(255, 255, 255, 255));
        palette.setBrush(group, QPalette::Window, QColor(255, 255, 255, 255));
    }
    setPalette(palette);

    layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    // Holds only until the constructor adds this widget to the outer layout, which then controls
    // its position and size.
    layoutWidget->setGeometry(50, 10, 262, 124);
    vboxLayout = new QVBoxLayout(layoutWidget);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(10);
    vboxLayout->setContentsMargins(6, 6, 6, 6);

    hboxLayout = new QHBoxLayout();
    hboxLayout->setObjectName(QStringLiteral("hboxLayout"));
    mMessagePicture = new QLabel(layoutWidget);
    mMessagePicture->setObjectName(QStringLiteral("mMessagePicture"));
    hboxLayout->addWidget(mMessagePicture);
    mMessage = new QLabel(layoutWidget);
    mMessage->setObjectName(QStringLiteral("mMessage"));
    mMessage->setWordWrap(true);
    hboxLayout->addWidget(mMessage);
    vboxLayout->addLayout(hboxLayout);

    mLineEdit = new QLineEdit(layoutWidget);
    mLineEdit->setObjectName(QStringLiteral("mLineEdit"));
    vboxLayout->addWidget(mLineEdit);
    // Takes up spare height, which keeps the logo and buttons at the bottom edge.
    vboxLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    hboxLayout1 = new QHBoxLayout();
    hboxLayout1->setObjectName(QStringLiteral("hboxLayout1"));
    mLogo = new QLabel(layoutWidget);
    mLogo->setObjectName(QStringLiteral("mLogo"));
    hboxLayout1->addWidget(mLogo);
    hboxLayout1->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mButtonBox = new QDialogButtonBox(layoutWidget);
    mButtonBox->setObjectName(QStringLiteral("mButtonBox"));
    mButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    hboxLayout1->addWidget(mButtonBox);
    vboxLayout->addLayout(hboxLayout1);

    // The constructor replaces the picture and logo texts with pixmaps; the title and message stay
    // until a caller sets others.
    setWindowTitle(tr("Dialog"));
    mMessagePicture->setText(tr("Picture"));
    mMessage->setText(tr("Message for the input text for the user."));
    mLogo->setText(tr("TextLabel"));
    QMetaObject::connectSlotsByName(this);
}

void TInputTextDialog::setIcon(const QPixmap& picture)
{
    mMessagePicture->setPixmap(picture);
    mMessagePicture->setFixedSize(picture.size());
}

QSize TInputTextDialog::minimumSizeHint() const
{
    // Widths and heights are both summed: hints of 96x24, 160x25 and 75x25 give 331x74. The cancel
    // button is null until the constructor has fetched it from the box.
    QSize hint = mLogo->minimumSizeHint() + mButtonBox->minimumSizeHint();
    if (mCancelButton != nullptr)
        hint += mCancelButton->minimumSizeHint();
    return hint;
}

// show(), open() and exec() all pass through this virtual, so the size is fitted whichever way the
// dialog is opened; hiding leaves it alone.
void TInputTextDialog::setVisible(bool visible)
{
    // A long message wraps; the dialog grows to fit before it appears.
    if (visible)
        adjustSize();
    QDialog::setVisible(visible);
}
