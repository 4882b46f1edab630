// The item kinds a printed layout is rendered with: plots (copies drawn from the analysis workspace's live
// plots) and whichever text, table and picture kinds the program has.
#pragma once

#include <QList>

class QWidget;
class TAssayManager;
class TTemplateWidgetCreator;

// Without an assay manager no plot kind is made (page headers and footers show no plots). The caller owns
// the kinds.
QList<TTemplateWidgetCreator*> createPrintItemKinds(QWidget* owner, TAssayManager* assayManager);
