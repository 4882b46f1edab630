/*
 * Turns a fixed list of palette slots and a table of factories into the widget creators that a
 * workspace offers. registerTemplateKinds walks the slots in order, so the palette's order comes
 * from the slot list and not from the hash, and a slot whose factory is absent or returns null is
 * skipped. A separate helper loads font names from a text file.
 */
#include "report/TTemplateKinds.h"

#include "report/TTemplateWidgetCreator.h"
#include "report/TTemplateWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

const QList<TTemplateKindSlot>& templateKindSlots()
{
    static const QList<TTemplateKindSlot> order = {
        {"PlateTable", QT_TRANSLATE_NOOP("TMainWindowBase", "Plate View"), ":/ButtonPlateGrid.png"},
        {"Plot", QT_TRANSLATE_NOOP("TMainWindowBase", "Plot"), ":/ButtonPlot.png"},
        {"Table", QT_TRANSLATE_NOOP("TMainWindowBase", "Table"), ":/ButtonTable.png"},
        {"Picture", QT_TRANSLATE_NOOP("TMainWindowBase", "Picture"), ":/ButtonImage.png"},
        {"TextBox", QT_TRANSLATE_NOOP("TMainWindowBase", "Text Box"), ":/ButtonHTML.png"},
    };
    return order;
}

// The context comes by value, so writing displayName for one slot after another leaves the
// caller's copy alone. A null workspace gives an empty list before a factory has run.
QList<TTemplateWidgetCreator*> registerTemplateKinds(TTemplateWorkspace* workspace,
                                                     const QHash<QString, TTemplateKindFactory>& factories,
                                                     TTemplateKindContext context)
{
    QList<TTemplateWidgetCreator*> kinds;
    if (!workspace)
        return kinds;
    for (const TTemplateKindSlot& slot : templateKindSlots())
    {
        const TTemplateKindFactory factory = factories.value(QString::fromLatin1(slot.slot));
        if (!factory)
            continue;
        context.displayName = QCoreApplication::translate("TMainWindowBase", slot.displayName);
        TTemplateWidgetCreator* kind = factory(context);
        if (!kind)
            continue;
        // A picture or parent that the factory already set is kept; the slot's icon and the
        // context's owner only fill gaps.
        if (!kind->icon())
            kind->setIcon(QString::fromLatin1(slot.icon));
        if (!kind->parent())
            kind->setParent(context.owner);
        workspace->addWidgetCreator(kind);
        kinds.append(kind);
    }
    return kinds;
}

QStringList readSupportedFonts(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("SupportedFonts.txt")));
    QStringList fonts;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fonts;
    QTextStream in(&file);
    while (!in.atEnd())
    {
        const QString name = in.readLine().trimmed();
        if (!name.isEmpty())
            fonts.append(name);
    }
    return fonts;
}
