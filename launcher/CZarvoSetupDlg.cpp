/*
 * Builds a fixed-size modal dialog for dropping favourites, with a button to the access-rights
 * editor and a links section that is built but hidden. The caller fills the public lists after
 * construction and before the dialog is first shown, because event copies them into the widgets
 * when Qt polishes the dialog. From then on the data flows back: a click on a favourite changes
 * mFavorites at once, while links and folder are taken over by the Update Links button. DONE
 * merely accepts; there is nothing to undo a change already written to the lists.
 */
#include "CZarvoSetupDlg.h"

#include "TAccessRightsDialog.h"
#include "kit/TDialogRunner.h"
#include "kit/TDropStyle.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
QFont arial(int size, bool bold = false)
{
    QFont font(QStringLiteral("Arial"), size);
    font.setBold(bold);
    return font;
}

void styleWidget(QWidget* widget)
{
    // QWidget::setStyle does not take ownership, so the style is made a child of the widget it
    // serves and is deleted with it.
    auto* style = new TDropStyle;
    style->setParent(widget);
    widget->setStyle(style);
}

QLineEdit* lineEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The limit also applies to setText: a longer link or folder handed in is cut to 100
    // characters.
    edit->setMaxLength(100);
    edit->setFont(arial(10));
    return edit;
}
} // namespace

CZarvoSetupDlg::CZarvoSetupDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CZarvoSetupDlgClass"));
    setWindowTitle(tr("Customize zarvoSoft"));
    setFixedSize(740, 720);
    setFont(arial(12));
    setWindowIcon(QIcon(QStringLiteral(":/zarvoTools/LogoNew.PNG")));
    setModal(true);
    // Two rules select buttons by object name, so mBtnUpdateLinks and mBtnExit lose their look if
    // those names are changed below.
    setStyleSheet(QStringLiteral(
        "QDialog { background:white } "
        "QGroupBox { border: 4px solid rgb(22, 172, 222); border-radius: 10px; margin-top: 15px; } "
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 20px; color: black; } "
        "QPushButton#mBtnUpdateLinks { color: rgb(32, 109, 249); border: none; } "
        "QPushButton#mBtnExit { border: none; }"));

    auto* layout = new QVBoxLayout(this);
    mAppTitle = new QLabel(this);
    mAppTitle->setObjectName(QStringLiteral("mAppTitle"));
    QFont title = arial(22);
    title.setKerning(true);
    mAppTitle->setFont(title);
    mAppTitle->setTextFormat(Qt::PlainText);
    mAppTitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(mAppTitle);

    mFavoritesGroupBox = new QGroupBox(tr(" Favorites "), this);
    mFavoritesGroupBox->setObjectName(QStringLiteral("mFavoritesGroupBox"));
    mFavoritesGroupBox->setFont(arial(16));
    mFavoritesGroupBox->setMinimumHeight(200);
    mFavoritesLayout = new QVBoxLayout(mFavoritesGroupBox);
    mFavoritesLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    mFavoritesLayout->setSpacing(3);
    mFavoritesLayout->setContentsMargins(9, 10, 9, 9);
    // The stretch stays the last item; event inserts the check boxes before it, which keeps them
    // together at the top.
    mFavoritesLayout->addStretch(1);
    layout->addWidget(mFavoritesGroupBox, 1);

    mAccessRightsGroupBox = new QGroupBox(tr(" Access Rights "), this);
    mAccessRightsGroupBox->setObjectName(QStringLiteral("mAccessRightsGroupBox"));
    mAccessRightsGroupBox->setFont(arial(16));
    auto* rightsLayout = new QVBoxLayout(mAccessRightsGroupBox);
    rightsLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    rightsLayout->setSpacing(2);
    rightsLayout->setContentsMargins(5, 15, 5, 1);
    mBtnAccessRights = new QPushButton(tr("Configure"), mAccessRightsGroupBox);
    mBtnAccessRights->setObjectName(QStringLiteral("mBtnAccessRights"));
    mBtnAccessRights->setFont(arial(11, true));
    mBtnAccessRights->setFocusPolicy(Qt::NoFocus);
    rightsLayout->addWidget(mBtnAccessRights);
    layout->addWidget(mAccessRightsGroupBox);

    mLinksGroupBox = new QGroupBox(tr(" links @ Valmorind "), this);
    mLinksGroupBox->setObjectName(QStringLiteral("mLinksGroupBox"));
    mLinksGroupBox->setFont(arial(16));
    auto* linksLayout = new QVBoxLayout(mLinksGroupBox);
    linksLayout->setObjectName(QStringLiteral("verticalLayout"));
    mEditLink1 = lineEdit(QStringLiteral("mEditLink1"), mLinksGroupBox);
    mEditLink2 = lineEdit(QStringLiteral("mEditLink2"), mLinksGroupBox);
    mEditLink3 = lineEdit(QStringLiteral("mEditLink3"), mLinksGroupBox);
    linksLayout->addWidget(mEditLink1);
    linksLayout->addWidget(mEditLink2);
    linksLayout->addWidget(mEditLink3);
    auto* label = new QLabel(tr("Favorite Folder"), mLinksGroupBox);
    label->setObjectName(QStringLiteral("label"));
    label->setFont(arial(9, true));
    linksLayout->addWidget(label);
    auto* folderLayout = new QHBoxLayout;
    folderLayout->setObjectName(QStringLiteral("horizontalLayout"));
    mEditFolder = lineEdit(QStringLiteral("mEditFolder"), mLinksGroupBox);
    label->setBuddy(mEditFolder);
    mBtnBrowse = new QPushButton(mLinksGroupBox);
    mBtnBrowse->setObjectName(QStringLiteral("mBtnBrowse"));
    mBtnBrowse->setIcon(QIcon(QStringLiteral(":/zarvoTools/srch_32x32.png")));
    mBtnBrowse->setIconSize(QSize(24, 24));
    mBtnBrowse->setMaximumWidth(30);
    mBtnBrowse->setFocusPolicy(Qt::NoFocus);
    folderLayout->addWidget(mEditFolder);
    folderLayout->addWidget(mBtnBrowse);
    linksLayout->addLayout(folderLayout);
    mBtnUpdateLinks = new QPushButton(tr("Update Links"), mLinksGroupBox);
    mBtnUpdateLinks->setObjectName(QStringLiteral("mBtnUpdateLinks"));
    mBtnUpdateLinks->setFont(arial(10, true));
    mBtnUpdateLinks->setFlat(true);
    mBtnUpdateLinks->setCursor(Qt::PointingHandCursor);
    mBtnUpdateLinks->setFocusPolicy(Qt::NoFocus);
    mBtnUpdateLinks->setMinimumHeight(25);
    linksLayout->addWidget(mBtnUpdateLinks);
    layout->addWidget(mLinksGroupBox);

    mBtnExit = new QPushButton(tr("DONE"), this);
    mBtnExit->setObjectName(QStringLiteral("mBtnExit"));
    mBtnExit->setFont(arial(16));
    mBtnExit->setFlat(true);
    mBtnExit->setCursor(Qt::PointingHandCursor);
    mBtnExit->setFocusPolicy(Qt::NoFocus);
    // Dialog push buttons are auto-default unless told otherwise; with this off, Enter does not
    // pick DONE by itself.
    mBtnExit->setAutoDefault(false);
    layout->addWidget(mBtnExit, 0, Qt::AlignRight);

    for (QWidget* widget : {static_cast<QWidget*>(mEditLink1), static_cast<QWidget*>(mEditLink2),
                            static_cast<QWidget*>(mEditLink3), static_cast<QWidget*>(mEditFolder),
                            static_cast<QWidget*>(mBtnAccessRights)})
        styleWidget(widget);
    // The links section is hidden, not left out, so event and the slots can use its fields without
    // null checks.
    mLinksGroupBox->hide();
    mAccessRightsGroupBox->show();
    mFavoritesGroup = new QButtonGroup(this);
    // An exclusive group would untick the other favourites whenever one is ticked.
    mFavoritesGroup->setExclusive(false);
    // idClicked follows a user's click, not setChecked, so filling the boxes in event does not
    // write to mFavorites.
    connect(mFavoritesGroup, &QButtonGroup::idClicked, this, &CZarvoSetupDlg::slotCBFavoritesClicked);
    connect(mBtnUpdateLinks, &QPushButton::clicked, this, &CZarvoSetupDlg::slotBtnUpdateLinksClicked);
    connect(mBtnExit, &QPushButton::clicked, this, &QDialog::accept);
    connect(mBtnBrowse, &QPushButton::clicked, this, &CZarvoSetupDlg::slotBtnBrowseClicked);
    connect(mBtnAccessRights, &QPushButton::clicked, this, &CZarvoSetupDlg::slotBtnAccessRightsClicked);
}

// Qt sends Polish after construction and before the dialog is first shown, so values assigned
// later do not reach the widgets. The event is still passed on to QDialog, which does its own
// handling.
bool CZarvoSetupDlg::event(QEvent* event)
{
    if (event->type() == QEvent::Polish)
    {
        for (int i = 0; i < mFavorites.size(); ++i)
        {
            auto* box = new QCheckBox(mFavorites[i], mFavoritesGroupBox);
            box->setToolTip(mFavorites[i]);
            box->setFont(arial(12));
            box->setFocusPolicy(Qt::NoFocus);
            box->setChecked(true);
            styleWidget(box);
            // Inserts before the closing stretch: with the stretch alone the count is 1 and the
            // first box goes to 0, the next to 1. The button id is the index in mFavorites.
            mFavoritesLayout->insertWidget(mFavoritesLayout->count() - 1, box);
            mFavoritesGroup->addButton(box, i);
        }
        QLineEdit* edits[] = {mEditLink1, mEditLink2, mEditLink3};
        // Fewer than three links leave the remaining fields empty; links past the third are not
        // shown.
        for (int i = 0; i < 3 && i < mLinks.size(); ++i)
            edits[i]->setText(mLinks[i]);
        if (!mFavoriteFolder.isEmpty())
            mEditFolder->setText(mFavoriteFolder);
        mAppTitle->setText(tr("Customize zarvoSoft"));
    }
    return QDialog::event(event);
}

void CZarvoSetupDlg::slotCBFavoritesClicked(int nId)
{
    if (nId < 0 || nId >= mFavorites.size())
        return;
    QAbstractButton* box = mFavoritesGroup->button(nId);
    if (box == nullptr)
        return;
    // An unticked entry is blanked rather than removed, so the ids keep matching the indices and
    // ticking the box again restores the text. Unticking id 1 of A, B, C gives A, empty, C.
    mFavorites[nId] = box->isChecked() ? box->text() : QString();
}

void CZarvoSetupDlg::slotBtnUpdateLinksClicked()
{
    // Empty fields are skipped, so with fields 1 and 3 filled mLinks gets two entries and the
    // third link moves up to second place.
    mLinks.clear();
    for (QLineEdit* edit : {mEditLink1, mEditLink2, mEditLink3})
        if (!edit->text().isEmpty())
            mLinks.append(edit->text());
    mFavoriteFolder = mEditFolder->text();
}

void CZarvoSetupDlg::slotBtnBrowseClicked()
{
    // A cancelled dialog gives an empty string and leaves the field alone. The choice goes into
    // the field; slotBtnUpdateLinksClicked later copies it to mFavoriteFolder.
    const QString folder = TDialogRunner::getExistingDirectory(this, tr("Select Directory"), mEditFolder->text());
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        mEditFolder->setText(folder);
}

void CZarvoSetupDlg::slotBtnAccessRightsClicked()
{
    editAccessRights(this);
}
