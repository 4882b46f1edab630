#include "plots/TParameterSelector.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace
{
// The highlight of the button of the parameter shown now.
const char* const kCurrentStyle = "background-color: #6DB4F0";
} // namespace

TParameterSelector::TParameterSelector(QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setFocusPolicy(Qt::NoFocus);
    QFont font = this->font();
    font.setBold(false);
    font.setPointSize(8);
    setFont(font);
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
    if (text.endsWith(QLatin1String("Lin)")) || text.endsWith(QLatin1String("Log)")))
        text.remove(text.size() - 4, 3);
    const int row = mTable->rowCount();
    mTable->insertRow(row);
    mTable->setCellWidget(row, 0, new QLabel(text));
    const auto addButton = [&](int column, const char* caption, const QString& key)
    {
        if (key.isEmpty())
            return;
        auto* button = new QPushButton(QString::fromLatin1(caption));
        button->setAccessibleName(key);
        button->setObjectName(key);
        button->setMaximumWidth(40);
        button->setFocusPolicy(Qt::NoFocus);
        if (key == current)
            button->setStyleSheet(QString::fromLatin1(kCurrentStyle));
        connect(button, &QPushButton::clicked, this, &TParameterSelector::slotButtonClicked);
        mTable->setCellWidget(row, column, button);
    };
    addButton(1, "Lin", linKey);
    addButton(2, "Log", logKey);
    fitToTable();
}

void TParameterSelector::fitToTable()
{
    mTable->resizeColumnsToContents();
    mTable->resizeRowsToContents();
    int width = 4, height = 4;
    for (int c = 0; c < mTable->columnCount(); ++c)
        width += mTable->columnWidth(c);
    for (int r = 0; r < mTable->rowCount(); ++r)
        height += mTable->rowHeight(r);
    mTable->resize(width - 4, height - 4);
    resize(width, height);
}

void TParameterSelector::slotButtonClicked(bool)
{
    auto* button = qobject_cast<QPushButton*>(sender());
    if (!button)
        return;
    mSelectedParameter = button->accessibleName();
    emit signalParameterSelected(mSelectedParameter);
    accept();
}

TParameterSelector* TParameterSelector::showParameterSelector(const QPoint& globalPos, const QStringList& labels,
                                                              const QStringList& linKeys,
                                                              const QStringList& logKeys, const QString& current,
                                                              QWidget* parent)
{
    if (labels.size() != linKeys.size() || labels.size() != logKeys.size())
        return nullptr;
    auto* selector = new TParameterSelector(parent);
    selector->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < labels.size(); ++i)
        selector->addRow(labels[i], linKeys[i], logKeys[i], current);
    // Centred over the point, 20 pixels above it, and kept on the screen.
    QRect frame(QPoint(globalPos.x() - selector->width() / 2, globalPos.y() - 20 - selector->height()),
                selector->size());
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
    {
        const QRect bounds = screen->availableGeometry();
        frame.moveLeft(qBound(bounds.left(), frame.left(), qMax(bounds.left(), bounds.right() - frame.width())));
        frame.moveTop(qBound(bounds.top(), frame.top(), qMax(bounds.top(), bounds.bottom() - frame.height())));
    }
    selector->move(frame.topLeft());
    selector->show();
    return selector;
}
