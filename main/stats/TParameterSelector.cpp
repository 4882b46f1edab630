/*
 * Shows a small pop-up table with one row per parameter and a button each for its linear and
 * logarithmic form, and hands back the key of the button pressed. Both entry points go through
 * build, which fills the rows, sizes the window to the table and places it on a screen.
 * runParameterSelector waits and returns the key, while showParameterSelector returns at once and
 * reports through signalParameterSelected. Pressing or moving the mouse outside the window closes
 * it without a choice.
 */
#include "stats/TParameterSelector.h"

#include "kit/TDialogRunner.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTableWidget>

#include <memory>

namespace
{
// The highlight of the button of the parameter shown now.
const char* const kCurrentStyle = "background-color: #6DB4F0";
} // namespace

TParameterSelector::TParameterSelector(QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setFocusPolicy(Qt::NoFocus);
    mLabelFont = font();
    mLabelFont.setBold(false);
    mLabelFont.setPointSize(8);
    mButtonFont = mLabelFont;
    // The buttons look alike on every platform, so the blue one reads the same everywhere.
    mButtonStyle = QStyleFactory::create(QStringLiteral("Fusion"));
    // A widget doesn't own the style set on it, so the selector becomes its parent and deletes it.
    // If the style can't be created, the buttons keep the default one.
    if (mButtonStyle)
        mButtonStyle->setParent(this);

    mTable = new QTableWidget(0, 3, this);
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->move(2, 2);
    mTable->horizontalHeader()->hide();
    mTable->verticalHeader()->hide();
    mTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTable->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mTable->setAlternatingRowColors(true);
    mTable->setShowGrid(false);
    mTable->setFocusPolicy(Qt::NoFocus);
    mTable->setFrameShape(QFrame::NoFrame);
}

void TParameterSelector::addRow(const QString& label, const QString& linKey, const QString& logKey,
                                const QString& current)
{
    // "Green (GRN-HLog)" is shown as "Green (GRN-H)": the buttons tell the scale.
    QString text = label;
    // Removes the three letters before the closing bracket: "Green (GRN-HLog)" has 16 characters,
    // so 3 go from position 12. A label without the bracket stays whole.
    if (text.endsWith(QLatin1String("Lin)")) || text.endsWith(QLatin1String("Log)")))
        text.remove(text.size() - 4, 3);
    const int row = mTable->rowCount();
    mTable->insertRow(row);
    auto* labelWidget = new QLabel(text);
    labelWidget->setFont(mLabelFont);
    mTable->setCellWidget(row, 0, labelWidget);
    addButton(row, 1, QStringLiteral("Lin"), linKey, current);
    addButton(row, 2, QStringLiteral("Log"), logKey, current);
    // Fitting after each row leaves the final size in place when build asks for it.
    fitToTable();
}

void TParameterSelector::addButton(int row, int column, const QString& caption, const QString& key,
                                   const QString& current)
{
    // A parameter without this scale gets an empty cell.
    if (key.isEmpty())
        return;
    auto* button = new QPushButton(caption);
    if (mButtonStyle)
        button->setStyle(mButtonStyle);
    button->setFont(mButtonFont);
    // The key travels with the button: slotButtonClicked reads it back from the accessible name,
    // so this text must not be translated or shortened.
    button->setAccessibleName(key);
    button->setObjectName(key);
    button->setMaximumWidth(40);
    button->setFocusPolicy(Qt::NoFocus);
    if (key == current)
        button->setStyleSheet(QString::fromLatin1(kCurrentStyle));
    connect(button, &QPushButton::clicked, this, &TParameterSelector::slotButtonClicked);
    mTable->setCellWidget(row, column, button);
}

void TParameterSelector::fitToTable()
{
    // Columns and rows must have their final sizes before they are summed. Columns of 60, 40 and
    // 40 pixels give a table width of 144 and a selector width of 148.
    mTable->resizeColumnsToContents();
    mTable->resizeRowsToContents();
    int width = 4, height = 4;
    for (int c = 0; c < mTable->columnCount(); ++c)
        width += mTable->columnWidth(c);
    for (int r = 0; r < mTable->rowCount(); ++r)
        height += mTable->rowHeight(r);
    mTable->resize(width, height);
    // The table stands 2 pixels in from the corner: the selector holds it with that margin all round.
    resize(mTable->x() * 2 + width, mTable->y() * 2 + height);
}

void TParameterSelector::slotButtonClicked(bool)
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    // Stored for runParameterSelector, which reads it after the dialog has ended. The signal goes
    // out before accept(), because closing may delete a selector opened by showParameterSelector.
    mSelectedParameter = button->accessibleName();
    emit signalParameterSelected(mSelectedParameter);
    accept();
}

void TParameterSelector::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    // With tracking on, move events arrive without a pressed button, which is what lets the pop-up
    // close when the pointer leaves it.
    setMouseTracking(visible);
}

void TParameterSelector::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    leaveIfOutside(event->position().toPoint());
}

void TParameterSelector::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    leaveIfOutside(event->position().toPoint());
}

// Expects a position relative to the selector, as mouse events deliver it. The mouse is released
// whether or not the pop-up was still open.
void TParameterSelector::leaveIfOutside(const QPoint& pos)
{
    if (rect().contains(pos))
        return;
    // A press outside may have closed the pop-up already; it is rejected once.
    if (isVisible())
        reject();
    releaseMouse();
}

QRect TParameterSelector::placement(const QPoint& globalPos, const QSize& size, const TScreenList& screens,
                                    int primaryIndex)
{
    // Centred across the point and starting 20 pixels above it: a size of 148 x 200 at (500, 300)
    // gives a frame at (426, 280), which is then fitted to the screens.
    const QRect frame(QPoint(globalPos.x() - size.width() / 2, globalPos.y() - 20), size);
    return fitRectToScreens(screens, primaryIndex, frame);
}

TParameterSelector* TParameterSelector::build(const QPoint& globalPos, const QStringList& labels,
                                              const QStringList& linKeys, const QStringList& logKeys,
                                              const QString& current, QWidget* parent)
{
    // The lists are read by a common index, so unequal lengths give null and no window. Empty
    // lists are accepted and give an empty table.
    if (labels.size() != linKeys.size() || labels.size() != logKeys.size())
        return nullptr;
    auto* selector = new TParameterSelector(parent);
    for (int i = 0; i < labels.size(); ++i)
        selector->addRow(labels[i], linKeys[i], logKeys[i], current);
    selector->setGeometry(placement(globalPos, selector->size(), availableScreenGeometries(), primaryScreenIndex()));
    return selector;
}

QString TParameterSelector::runParameterSelector(const QPoint& globalPos, const QStringList& labels,
                                                 const QStringList& linKeys, const QStringList& logKeys,
                                                 const QString& current, QWidget* parent)
{
    TParameterSelector* selector = build(globalPos, labels, linKeys, logKeys, current, parent);
    if (!selector)
        return QString();
    // Lives for this call only.
    std::unique_ptr<TParameterSelector> owner(selector);
    TDialogRunner::Request request;
    request.dialog = selector;
    TDialogRunner::exec(*selector, request);
    return selector->selectedParameter();
}

// The caller gets the selector before a choice is made and has to connect to its signal. Null
// means that the lists didn't match.
TParameterSelector* TParameterSelector::showParameterSelector(const QPoint& globalPos, const QStringList& labels,
                                                              const QStringList& linKeys,
                                                              const QStringList& logKeys, const QString& current,
                                                              QWidget* parent)
{
    TParameterSelector* selector = build(globalPos, labels, linKeys, logKeys, current, parent);
    if (!selector)
        return nullptr;
    // The selector deletes itself once closed, so the returned pointer must not be kept beyond
    // that.
    selector->setAttribute(Qt::WA_DeleteOnClose);
    selector->show();
    return selector;
}
