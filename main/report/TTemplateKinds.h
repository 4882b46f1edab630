// The report item kinds the main window offers in its palette, in the palette's order. A kind joins by
// defining a factory in its own source file and naming it with its slot in its own .cmake list:
//     list(APPEND QUORLA_TEMPLATE_KINDS "Plot=createPlotTemplateKind")
// The build writes the table of the named factories (templateKindFactories); a slot without one stays
// out of the palette.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class TAssayManager;
class TTemplateWidgetCreator;
class TTemplateWorkspace;

struct TTemplateKindContext
{
    QWidget* owner = nullptr;          // the main window: it owns the kinds
    TAssayManager* analysis = nullptr; // the analysis workspace the plot kind is bound to
    QStringList fonts;                 // the acceptable fonts of the table and text-box kinds
    QString displayName;               // the palette's caption of the kind being made
};

using TTemplateKindFactory = TTemplateWidgetCreator* (*)(const TTemplateKindContext& context);

struct TTemplateKindSlot
{
    const char* slot;        // the name a kind's .cmake list gives its factory under
    const char* displayName; // the palette's caption
    const char* icon;        // the palette's picture
};

// "PlateTable", "Plot", "Table", "Picture", "TextBox", in that order.
const QList<TTemplateKindSlot>& templateKindSlots();
// The factories the build found, by slot.
QHash<QString, TTemplateKindFactory> templateKindFactories();
// Makes the kind of every slot that has a factory, in slot order, gives it its picture and the owner,
// and registers it with the workspace; the kinds made.
QList<TTemplateWidgetCreator*> registerTemplateKinds(TTemplateWorkspace* workspace,
                                                     const QHash<QString, TTemplateKindFactory>& factories,
                                                     TTemplateKindContext context);
// The font names of "SupportedFonts.txt" in the folder, one a line, blank lines left out; empty without it.
QStringList readSupportedFonts(const QString& folder);
