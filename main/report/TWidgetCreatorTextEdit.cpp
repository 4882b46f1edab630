/*
 * Creates rich text items for a report and switches them between two views of one text. The item's
 * HTML property holds the text with its [[...]] references; an active edit shows it as it is, an
 * inactive one shows it with the fields filled in by the workspace. Activation loads the raw text
 * and couples the edit to a formatting palette shared by the items, and deactivation stores the
 * edited text before the filled view replaces it. applyItemProperties decides which view is shown
 * and sets the HTML only when it has changed.
 */
#include "report/TWidgetCreatorTextEdit.h"

#include "kit/TFloatingPanel.h"
#include "model/TAnalysedGroup.h"
#include "model/TGroupItem.h"
#include "model/TStatItemModel.h"
#include "report/TRTFPalette.h"
#include "report/TSimpleTextEdit.h"
#include "report/TTemplateWorkspaceForAnalyzedGroup.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextStream>

namespace
{
// The HTML last given to an edit for display, so that an unchanged text is not set again.
const char* const kShownHtml = "zarvoShownHtml";

TSimpleTextEdit* editOf(TTemplateLayoutItem* item)
{
    return item ? qobject_cast<TSimpleTextEdit*>(item->widget()) : nullptr;
}

const QString kHtmlKey = QStringLiteral("HTMLText");
} // namespace

// A file that cannot be opened gives an empty list, just as an empty file does, so callers cannot
// tell the two apart.
QStringList readTextLines(const QString& filePath)
{
    QStringList lines;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream stream(&file);
    while (!stream.atEnd())
        lines << stream.readLine();
    return lines;
}

TWidgetCreatorTextEdit::TWidgetCreatorTextEdit(QWidget* owner, const QString& displayName)
    : TWidgetCreatorAbstract(owner, tr("QTextEdit"), displayName)
{
    mFontPalette = new TRTFPalette(nullptr);
    mFontPalettePanel = new TFloatingPanel(owner);
    mFontPalettePanel->setWindowTitle(tr("Text Formatting Palette"));
    mFontPalettePanel->panelLayout()->addWidget(mFontPalette);
    mFontPalettePanel->hide();
    mFontPalettePanel->resize(500, 120);
    // The document is reused from one print to the next, and an undo history would only gather
    // there.
    mPrintDocument.setUndoRedoEnabled(false);
}

TWidgetCreatorTextEdit::~TWidgetCreatorTextEdit()
{
    // Without an owner the panel (and the palette in it) is ours.
    if (mFontPalettePanel && !mFontPalettePanel->parent())
        delete mFontPalettePanel;
}

QWidget* TWidgetCreatorTextEdit::createWidget(const TPropertyMap&)
{
    // Starts in the state that setItemEditMode gives with editing off: no focus and a transparent
    // viewport.
    auto* edit = new TSimpleTextEdit(owner());
    edit->hide();
    edit->setFocusPolicy(Qt::NoFocus);
    edit->viewport()->setAutoFillBackground(false);
    return edit;
}

void TWidgetCreatorTextEdit::setItemEditMode(TTemplateLayoutItem* item, bool on)
{
    TWidgetCreatorAbstract::setItemEditMode(item, on);
    TSimpleTextEdit* edit = editOf(item);
    if (!edit)
        return;
    // Changing the policy does not take away focus the edit already has, hence the explicit
    // clearFocus.
    edit->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    if (!on)
        edit->clearFocus();
    edit->viewport()->setAutoFillBackground(on);
}

// Connects in both directions: palette commands format the edit, and the edit reports the format
// back to the palette. As the palette is shared, an edit left coupled would go on receiving
// commands meant for another item.
void TWidgetCreatorTextEdit::couple(TSimpleTextEdit* edit, bool on)
{
    TRTFPalette* palette = mFontPalette;
    if (!on)
    {
        disconnect(palette, nullptr, edit, nullptr);
        disconnect(edit, nullptr, palette, nullptr);
        if (QObject* host = edit->parentWidget())
            disconnect(palette, nullptr, host, nullptr);
        return;
    }
    connect(palette, &TRTFPalette::signalFontFamilyChanged, edit, &TSimpleTextEdit::slotSetFontFamily);
    connect(palette, &TRTFPalette::signalFontSizeChanged, edit, &TSimpleTextEdit::slotSetFontSize);
    connect(palette, &TRTFPalette::signalBoldChanged, edit, &TSimpleTextEdit::slotSetBold);
    connect(palette, &TRTFPalette::signalItalicChanged, edit, &TSimpleTextEdit::slotSetFontItalic);
    connect(palette, &TRTFPalette::signalTextColorChanged, edit, &TSimpleTextEdit::slotSetTextColor);
    connect(palette, &TRTFPalette::signalContentsChanged, edit, &QTextEdit::setHtml);
    connect(palette, &TRTFPalette::signalCreateTable, edit, &TSimpleTextEdit::slotCreateTable);
    connect(edit, &TSimpleTextEdit::signalFontFamilyChanged, palette,
            qOverload<QString>(&TRTFPalette::slotSetFontFamily));
    connect(edit, &TSimpleTextEdit::signalFontSizeChanged, palette, qOverload<int>(&TRTFPalette::slotSetFontSize));
    connect(edit, &TSimpleTextEdit::signalBoldChanged, palette, &TRTFPalette::slotSetBold);
    connect(edit, &TSimpleTextEdit::signalItalicChanged, palette, &TRTFPalette::slotSetItalic);
    connect(edit, &TSimpleTextEdit::signalTextColorChanged, palette, &TRTFPalette::slotSetTextColor);
}

void TWidgetCreatorTextEdit::setItemActive(TTemplateLayoutItem* item, bool active)
{
    TWidgetCreatorAbstract::setItemActive(item, active);
    TSimpleTextEdit* edit = editOf(item);
    if (!edit)
        return;
    const QString html = item->stringProperty(kHtmlKey);
    edit->slotSetEditing(active);
    if (mFontPalettePanel)
        mFontPalettePanel->setVisible(active);
    if (active)
    {
        edit->setHtml(html);
        // The edit now holds the raw text, so the record of the last filled text no longer
        // applies. Clearing it makes applyItemProperties set the filled text again later.
        edit->setProperty(kShownHtml, QVariant());
        couple(edit, true);
        setItemCursor(item, QCursor(Qt::IBeamCursor));
    }
    edit->setReadOnly(item->isLocked() || !active);
    if (!active)
    {
        // Must come before applyItemProperties, which replaces the contents with the filled text.
        // Stored after it, the values would take the place of the references for good.
        item->setStringProperty(kHtmlKey, edit->toHtml());
        applyItemProperties(item);
        couple(edit, false);
    }
}

void TWidgetCreatorTextEdit::setItemLocked(TTemplateLayoutItem* item, bool locked)
{
    if (TSimpleTextEdit* edit = editOf(item))
        edit->setReadOnly(locked);
}

void TWidgetCreatorTextEdit::setItemCursor(TTemplateLayoutItem* item, const QCursor& cursor)
{
    TWidgetCreatorAbstract::setItemCursor(item, cursor);
    if (TSimpleTextEdit* edit = editOf(item))
        edit->viewport()->setCursor(cursor);
}

// Gives each [[...]] reference a single character format. If the first half of a reference is
// bold, its HTML has tags in the middle, and a search of the HTML text would not find it in one
// piece.
QString TWidgetCreatorTextEdit::joinSplitReferences(const QString& html)
{
    if (!html.contains(QLatin1String("[[")))
        return html;
    QTextDocument document;
    document.setHtml(html);
    // Brackets are not allowed inside, so two references on one line match separately and not as
    // one long match.
    static const QRegularExpression reference(QStringLiteral("\\[\\[[^\\[\\]]*\\]\\]"));
    bool joined = false;
    QTextCursor found = document.find(reference, 0);
    while (!found.isNull())
    {
        const int start = found.selectionStart();
        const int end = found.selectionEnd();
        // One run holds the whole reference when the format stays the same from its first to its last
        // character.
        QTextCursor probe(&document);
        // charFormat describes the character before the cursor. For a six-character reference from
        // 5 to 11, position 6 reads its first character and positions 7 to 11 the other five.
        probe.setPosition(start + 1);
        const QTextCharFormat first = probe.charFormat();
        bool split = false;
        for (int p = start + 2; p <= end && !split; ++p)
        {
            probe.setPosition(p);
            split = probe.charFormat() != first;
        }
        if (split)
        {
            const QString text = found.selectedText();
            // Replaces the selection, so the whole reference takes the format of its first
            // character.
            found.insertText(text, first);
            joined = true;
        }
        // The cursor stands behind the reference whether or not it was replaced, so the search
        // moves on.
        found = document.find(reference, found.position());
    }
    // An unchanged text is returned as it came, since toHtml would rewrite its markup.
    return joined ? document.toHtml() : html;
}

void TWidgetCreatorTextEdit::applyItemProperties(TTemplateLayoutItem* item)
{
    TSimpleTextEdit* edit = editOf(item);
    if (!edit)
        return;
    auto* host = qobject_cast<TTemplateWorkspaceForAnalyzedGroup*>(item->workspace());
    TTemplateWorkspace* workspace = item->workspace();
    if (workspace && workspace->isPrintMode())
    {
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // What the user has typed goes into the item first; otherwise the comparison below would put
    // the older stored text back over it.
    if (item->isActive() && item->isSelected())
        item->setStringProperty(kHtmlKey, edit->toHtml());
    const QString html = item->stringProperty(kHtmlKey);
    if (item->isActive())
    {
        // setHtml discards the undo history and the cursor position, so it is avoided while the
        // text is the same.
        if (edit->toHtml() != html)
            edit->setHtml(html);
        edit->setProperty(kShownHtml, QVariant());
        return;
    }
    if (host)
    {
        TGroupItem* group = host->baseGroupItem();
        TAnalysedGroup* analysed = group ? group->analysedGroup() : nullptr;
        if (TStatItemModel* stats = analysed ? analysed->statModel() : nullptr)
        {
            edit->setStatNames(stats->statList());
            edit->setWellLocations(stats->wellNames());
        }
    }
    // Joined before the fields are filled, because filling works on the HTML text. The item keeps
    // its own version.
    const QString joined = joinSplitReferences(html);
    QString shown;
    if (host)
        shown = host->fillTextFieldsWithStatsEscaped(joined);
    else if (workspace)
        shown = workspace->fillTextFieldsEscaped(joined);
    else
        shown = joined;
    // Compared with the string last set and not with toHtml, which returns Qt's own wording of the
    // markup. An invalid value, as after activation, forces a new set.
    const QVariant before = edit->property(kShownHtml);
    if (!before.isValid() || before.toString() != shown)
    {
        edit->setHtml(shown);
        edit->setProperty(kShownHtml, shown);
    }
}

void TWidgetCreatorTextEdit::refreshItem(TTemplateLayoutItem* item)
{
    applyItemProperties(item);
}

void TWidgetCreatorTextEdit::printItem(QPainter* painter, TTemplateLayoutItem* item)
{
    if (!painter || !item)
        return;
    // Keeps painter changes made while printing this item from reaching the next one.
    painter->save();
    if (TSimpleTextEdit* edit = editOf(item))
        edit->printContents(painter, mPrintDocument);
    painter->restore();
}

void TWidgetCreatorTextEdit::installItemEventFilters(TTemplateLayoutItem* item)
{
    TWidgetCreatorAbstract::installItemEventFilters(item);
    if (TSimpleTextEdit* edit = editOf(item))
    {
        // Mouse events of a text edit arrive at its viewport, so the item has to filter there as
        // well. Tracking delivers moves with no button pressed.
        edit->viewport()->installEventFilter(item);
        edit->viewport()->setMouseTracking(true);
    }
}

void TWidgetCreatorTextEdit::removeItemEventFilters(TTemplateLayoutItem* item)
{
    TWidgetCreatorAbstract::removeItemEventFilters(item);
    if (TSimpleTextEdit* edit = editOf(item))
        edit->viewport()->removeEventFilter(item);
}

QStringList TWidgetCreatorTextEdit::propertyNames(TTemplateLayoutItem* item)
{
    return TWidgetCreatorAbstract::propertyNames(item) << kHtmlKey;
}

void TWidgetCreatorTextEdit::setAcceptableFontList(const QStringList& fonts)
{
    mFontPalette->slotSetAcceptableFontList(fonts);
}
