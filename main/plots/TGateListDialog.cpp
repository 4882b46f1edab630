/*
 * Shows a gate manager's gates in a table beside a column of buttons, and fits the window to that
 * table. setGateManager() hands the manager to the table and listens for its changes, each of
 * which refills the table and fits the columns again. Deleting asks first and then empties the
 * gate, whose slot remains. The window remembers its geometry while hidden, and both a zoom
 * request and the Resize button fit it to its contents.
 */
#include "plots/TGateListDialog.h"

#include "kit/TAccessRights.h"
#include "kit/TDialogRunner.h"
#include "kit/TInputTextDialog.h"
#include "kit/TMessageBox.h"
#include "kit/TZoomEvent.h"
#include "model/TEventLog.h"
#include "plots/TGateListWidget.h"
#include "regions/TGate.h"
#include "regions/TGateManager.h"
#include "regions/TRegion.h"
#include "regions/TRegionManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

TGateListDialog::TGateListDialog(QWidget* parent)
    : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TGateListDialogClass"));
    resize(355, 220);
    setMinimumSize(350, 220);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    mListWidget = new TGateListWidget(this);
    mListWidget->setObjectName(QStringLiteral("listWidget"));
    // One row for each gate slot, so a row number is also a slot number; gateAt() in the table
    // relies on this.
    mListWidget->setRowCount(TGateManager::kGateCount);
    mListWidget->setColumnCount(5);
    mListWidget->setAlternatingRowColors(true);
    mListWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    layout->addWidget(mListWidget);
    mSide = new QWidget(this);
    mSide->setObjectName(QStringLiteral("widget"));
    QSizePolicy sidePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    sidePolicy.setHorizontalStretch(80);
    mSide->setSizePolicy(sidePolicy);
    auto* buttons = new QVBoxLayout(mSide);
    buttons->setSpacing(5);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto makeButton = [this, buttons](const char* name, const QString& text)
    {
        auto* button = new QPushButton(text, mSide);
        button->setObjectName(QString::fromLatin1(name));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // click one of them.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    mBtnNew = makeButton("btnNew", tr("New"));
    mBtnDelete = makeButton("btnDelete", tr("Delete"));
    mBtnHelp = makeButton("btnHelp", tr("Help"));
    mBtnClose = makeButton("btnClose", tr("Close"));
    mBtnResize = makeButton("btnResize", tr("Resize"));
    buttons->addItem(new QSpacerItem(20, 59, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addWidget(mSide);

    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    setWindowTitle(tr("Gate List"));
    mBtnNew->hide();
    // The right is looked up once, when the window is built; the button's visibility is not
    // updated here afterwards.
    mBtnDelete->setVisible(!TAccessRights::appliesToCurrentUser(QStringLiteral("Disable_Gate_Deletion")));
    connect(mBtnNew, &QPushButton::clicked, this, &TGateListDialog::newGate);
    connect(mBtnDelete, &QPushButton::clicked, this, &TGateListDialog::deleteGate);
    connect(mBtnHelp, &QPushButton::clicked, this, &TGateListDialog::helpDialog);
    connect(mBtnClose, &QPushButton::clicked, this, &TGateListDialog::closeDialog);
    connect(mBtnResize, &QPushButton::clicked, this, &TGateListDialog::resizeDialog);
}

void TGateListDialog::toggleVisible()
{
    if (isVisible())
    {
        hide();
        return;
    }
    // show() passes through setVisible(), which puts the remembered geometry back. The fit at the
    // end comes after that, so the position is kept while the size follows the current contents.
    show();
    activateWindow();
    raise();
    mListWidget->resizeColumnsToContents();
    adjustSize();
}

void TGateListDialog::setVisible(bool visible)
{
    // Taken before the base class hides the window, and only if it is showing, so hiding it a
    // second time does not overwrite the stored geometry.
    if (!visible && isVisible())
        mHiddenGeometry = geometry();
    QDialog::setVisible(visible);
    // Before the first hide the rectangle is null and therefore not valid, and the window opens
    // where the system puts it.
    if (visible && mHiddenGeometry.isValid())
        setGeometry(mHiddenGeometry);
}

void TGateListDialog::resizeEvent(QResizeEvent* event)
{
    mListWidget->updateGeometry();
    QDialog::resizeEvent(event);
}

// The window is fitted to its table instead of being maximised.
bool TGateListDialog::event(QEvent* event)
{
    if (event->type() == TZoomEvent::kType)
    {
        // Tells the sender of the event that the window did its own zooming.
        static_cast<TZoomEvent*>(event)->handled = true;
        mListWidget->resizeColumnsToContents();
        adjustSize();
        event->accept();
        return true;
    }
    // Gives subclasses their polished() hook, ahead of the base class's handling of the event.
    if (event->type() == QEvent::Polish)
        polished();
    return QDialog::event(event);
}

void TGateListDialog::setGateManager(TGateManager* manager)
{
    // Must come before the table takes the new manager, because the table holds the only reference
    // to the previous one. Otherwise a manager no longer shown would still refresh the list, and
    // setting the same one twice would connect it twice.
    if (TGateManager* previous = mListWidget->gateManager())
        disconnect(previous, nullptr, this, nullptr);
    mListWidget->setGateManager(manager);
    if (manager)
        connect(manager, &TGateManager::signalGateManagerChanged, this, &TGateListDialog::gateManagerChanged);
    // Called directly because the table does not refill itself when it is given a manager, only
    // when it is given null.
    gateManagerChanged();
}

void TGateListDialog::gateManagerChanged()
{
    mListWidget->reset();
    mListWidget->resizeColumnsToContents();
}

// The request repeats title, text and button labels for the runner next to the dialog itself. Both
// the default button and defaultResult stand for Cancel, so an answer by default deletes nothing.
bool TGateListDialog::askDelete(QWidget* parent, const QString& title, const QString& text)
{
    TInputTextDialog box(parent);
    TMessageBox::setUp(box, TMessageBox::Kind::Question, title, text);
    box.setIcon(TInputTextDialog::questionIcon());
    box.okButton()->setText(tr("OK"));
    box.cancelButton()->setText(tr("Cancel"));
    box.okButton()->setDefault(false);
    box.cancelButton()->setDefault(true);
    TDialogRunner::Request request;
    request.kind = TDialogRunner::Kind::Message;
    request.title = title;
    request.text = text;
    request.buttons = {box.okButton()->text(), box.cancelButton()->text()};
    request.defaultResult = QDialog::Rejected;
    request.dialog = &box;
    return TDialogRunner::exec(box, request) == QDialog::Accepted;
}

void TGateListDialog::newGate(bool)
{
}

void TGateListDialog::deleteGate(bool)
{
    // With no current cell the row is -1, for which gateAt() returns null, and nothing is asked.
    TGate* gate = mListWidget->gateAt(mListWidget->currentRow());
    if (!mListWidget->gateManager() || !gate)
        return;
    if (!askDelete(this, tr("Delete Gate"),
                   tr("Are you sure you want to delete gate %1? This cannot be undone.").arg(gate->name())))
        return;
    // Gates are fixed slots, so deleting means clearing name and definition; the gate object stays
    // with its manager, and its colour is not changed here.
    gate->setName(QString());
    gate->setDefinition(QString());
}

// A trace of the gate look-up for support: the table size, the masks, the region bits and the first words.
void TGateListDialog::helpDialog(bool)
{
    TGateManager* manager = mListWidget->gateManager();
    if (!manager)
        return;
    // The width only pads with spaces and never cuts: 0x8888 fills its 16 places exactly, a bit
    // value of 4 becomes "100" after 13 spaces, and 0xffffff is written with all its 24 digits.
    auto binary = [](quint64 value, int width) { return QString::number(value, 2).rightJustified(width, QLatin1Char(' ')); };
    traceLine(QStringLiteral("lookup table size= %1").arg(TGateManager::kTableSize));
    traceLine(binary(0xffffff, 16));
    traceLine(binary(0x8888, 16));
    const TRegionManager* regions = manager->regionManager();
    for (int slot = 0; slot < TRegionManager::kSlotCount; ++slot)
    {
        // Every slot yields a line, "no rgn" for an empty one or for a missing region manager, so
        // the line's position tells the slot.
        const TRegion* region = regions ? regions->regionAt(slot) : nullptr;
        traceLine(region ? binary(region->bit(), 16) : QStringLiteral("no rgn"));
    }
    const quint32* table = manager->lookupTable();
    // The bound is a fixed 65 words and not kTableSize, so the table must hold at least that many.
    // A null table ends the loop at once.
    for (int word = 0; word < 65 && table; ++word)
        traceLine(binary(table[word], 32));
}

void TGateListDialog::closeDialog(bool)
{
    close();
}

void TGateListDialog::resizeDialog(bool)
{
    mListWidget->resizeColumnsToContents();
    adjustSize();
}
