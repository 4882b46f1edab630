// What the three lists of the analysis workspace share: their command icons and the frame that holds a list
// above its row of tool buttons.
#pragma once

#include <QIcon>
#include <QList>
#include <QString>

class QAction;
class QFrame;
class QObject;
class QWidget;

namespace TTreeToolPanel
{
// The icon of a command from its 32, 24 and 16 pixel pictures, e.g. ":/Auvelle/add".
QIcon commandIcon(const QString& stem);
// An action of the parent with its icon and tool tip.
QAction* newCommand(QObject* parent, const QString& stem, const QString& toolTip);
// A frame holding the content (shown) above 24 by 24 tool buttons for the actions, named prefix + name.
QFrame* build(QWidget* content, QWidget* parent, const QList<QAction*>& actions, const QString& prefix,
              const QStringList& names);
// The five commands' object-name words, in button order.
QStringList commandNames();
} // namespace TTreeToolPanel
