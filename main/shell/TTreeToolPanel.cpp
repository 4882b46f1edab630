/*
 * Builds the small command panels from three independent steps: icons by size, actions that carry
 * an icon and a tool tip, and a frame that stacks a content widget over a row of buttons. Nothing
 * is kept between calls; Qt's parent chain owns what is created.
 */
#include "shell/TTreeToolPanel.h"

#include "kit/TToolButton.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>

namespace TTreeToolPanel
{
QIcon commandIcon(const QString& stem)
{
    QIcon icon(stem + QStringLiteral("_32x32.png"));
    icon.addFile(stem + QStringLiteral("_24x24.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(stem + QStringLiteral("_16x16.png"), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

QAction* newCommand(QObject* parent, const QString& stem, const QString& toolTip)
{
    auto* action = new QAction(parent);
    action->setIcon(commandIcon(stem));
    action->setToolTip(toolTip);
    return action;
}

QFrame* build(QWidget* content, QWidget* parent, const QList<QAction*>& actions, const QString& prefix,
              const QStringList& names)
{
    auto* frame = new QFrame(parent);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    if (content)
    {
        // The layout makes the frame the content's parent, so the frame deletes it from then on;
        // show() lifts an earlier explicit hide.
        column->addWidget(content);
        content->show();
    }
    auto* row = new QHBoxLayout;
    column->addLayout(row, 0);
    for (int i = 0; i < actions.size(); ++i)
    {
        auto* button = new TToolButton(frame);
        // value(i) gives an empty string past the end of names, so a surplus action's button is
        // named by the prefix alone.
        button->setObjectName(prefix + names.value(i));
        button->setAction(actions[i]);
        button->setFixedSize(24, 24);
        row->addWidget(button, 0);
    }
    row->addStretch(1);
    return frame;
}

QStringList commandNames()
{
    return {QStringLiteral("mNewAction"), QStringLiteral("mOpenAction"), QStringLiteral("mSaveAction"),
            QStringLiteral("mDuplicateAction"), QStringLiteral("mDeleteAction")};
}
} // namespace TTreeToolPanel
