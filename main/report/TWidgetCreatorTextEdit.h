// The "Text Box" item kind: formatted text kept as HTML in "HTMLText", shown with its [[...]] references
// filled in and edited raw in place, with the "Text Formatting Palette" beside it.
#pragma once

#include "kit/TFloatingPanel.h"
#include "report/TTemplateWidgetCreator.h"

#include <QPointer>
#include <QTextDocument>

class TRTFPalette;
class TSimpleTextEdit;

// The lines of a text file without their line ends; none when it cannot be opened.
QStringList readTextLines(const QString& filePath);

class TWidgetCreatorTextEdit : public TWidgetCreatorAbstract
{
    Q_OBJECT
public:
    TWidgetCreatorTextEdit(QWidget* owner, const QString& displayName);
    ~TWidgetCreatorTextEdit() override;

    QWidget* createWidget(const TPropertyMap& properties) override;
    void setItemEditMode(TTemplateLayoutItem* item, bool on) override;
    void setItemActive(TTemplateLayoutItem* item, bool active) override;
    void setItemLocked(TTemplateLayoutItem* item, bool locked) override;
    void setItemCursor(TTemplateLayoutItem* item, const QCursor& cursor) override;
    void applyItemProperties(TTemplateLayoutItem* item) override;
    void refreshItem(TTemplateLayoutItem* item) override;
    void printItem(QPainter* painter, TTemplateLayoutItem* item) override;
    void installItemEventFilters(TTemplateLayoutItem* item) override;
    void removeItemEventFilters(TTemplateLayoutItem* item) override;
    QStringList propertyNames(TTemplateLayoutItem* item) override;
    void setAcceptableFontList(const QStringList& fonts);

    TRTFPalette* fontPalette() const { return mFontPalette; }
    TFloatingPanel* fontPalettePanel() const { return mFontPalettePanel; }

    // References whose characters carry several formats are rewritten in the format of their first
    // character, so that they stand as one run of text in the HTML and can be replaced.
    static QString joinSplitReferences(const QString& html);

private:
    void couple(TSimpleTextEdit* edit, bool on);

    TRTFPalette* mFontPalette = nullptr;
    QPointer<TFloatingPanel> mFontPalettePanel;
    QTextDocument mPrintDocument;
};
