// The "Table" item kind: statistics of the analysed group as a table, one line per statistic of the
// method's statistics template and one per statistic property, plus extra lines filled in by hand. Shown
// as an editable table widget, or, for printing, written into a rich-text table aligned on the decimal
// point. Everything an item defines lives in its string properties.
#pragma once

#include "kit/TFloatingPanel.h"
#include "report/TTemplateWidgetCreator.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>

class QAction;
class QHeaderView;
class QTableWidget;
class QTableWidgetItem;
class TRTFPalette;
class TStatTemplate;
class TTablePalette;

class TWidgetCreatorTable : public TWidgetCreatorAbstract
{
    Q_OBJECT
public:
    TWidgetCreatorTable(QWidget* owner, const QString& displayName, bool textMode);
    ~TWidgetCreatorTable() override;

    QWidget* createWidget(const TPropertyMap& properties) override;
    void applyItemProperties(TTemplateLayoutItem* item) override;
    void refreshItem(TTemplateLayoutItem* item) override;
    void printItem(QPainter* painter, TTemplateLayoutItem* item) override;
    void setItemEditMode(TTemplateLayoutItem* item, bool on) override;
    void setItemActive(TTemplateLayoutItem* item, bool active) override;
    void setItemLocked(TTemplateLayoutItem* item, bool locked) override;
    void installItemEventFilters(TTemplateLayoutItem* item) override;
    void removeItemEventFilters(TTemplateLayoutItem* item) override;
    QStringList propertyNames(TTemplateLayoutItem* item) override;
    void destroyItem(TTemplateLayoutItem* item) override;

    void setAcceptableFontList(const QStringList& fonts);
    QString defaultFontFamily() const;
    QString fontFamily(TTemplateLayoutItem* item) const;
    QColor textColor(TTemplateLayoutItem* item) const;

    bool isTextMode() const { return mTextMode; }
    bool isLocked() const { return mLocked; }
    TTemplateLayoutItem* currentItem() const { return mCurrentItem; }
    TTablePalette* tablePalette() const { return mTablePalette; }
    TRTFPalette* fontPalette() const { return mFontPalette; }
    TFloatingPanel* tablePalettePanel() const { return mTablePalettePanel; }
    TFloatingPanel* fontPalettePanel() const { return mFontPalettePanel; }
    const QList<QAction*>& tableActions() const { return mTableActions; }

    // The statistics template of the analysed group the item's workspace shows; null without one.
    virtual TStatTemplate* statTemplate(TTemplateLayoutItem* item) const;

    // Line identities and the stored cells of hand-filled lines.
    static QString nameAt(const QStringList& names, int index, const QString& extraFormat);
    static QString cellKey(const QString& statIdentity, const QString& propertyIdentity);
    static QString cellValue(TTemplateLayoutItem* item, const QString& stat, const QString& property);
    static void setCellValue(TTemplateLayoutItem* item, const QString& stat, const QString& property,
                             const QString& value);
    static void removeCellValue(TTemplateLayoutItem* item, const QString& stat, const QString& property);
    static bool hasCellValue(TTemplateLayoutItem* item, const QString& stat, const QString& property);
    // Extra lines a table holds at most: a count from a file beyond it would build a table without end.
    static constexpr int kMaxExtraLines = 1000;
    // The stored count of extra lines, within 0 and the limit.
    static int extraCount(TTemplateLayoutItem* item, const QString& countKey);
    static QStringList extraNames(TTemplateLayoutItem* item, const QString& countKey, const QString& nameFormat);
    static void saveHeaderOrder(TTemplateLayoutItem* item, QHeaderView* header, const QString& key);
    static void restoreHeaderOrder(TTemplateLayoutItem* item, QHeaderView* header, const QString& key);
    // A stored line order is used only when it puts each of count lines at a distinct place.
    static bool isPermutation(const QList<int>& order, int count);

signals:
    void signalLayoutChanged(TTemplateLayoutItem* item, bool statsAsRows);
    void signalShowRowHeaderChanged(TTemplateLayoutItem* item, bool show);
    void signalShowColumnHeaderChanged(TTemplateLayoutItem* item, bool show);
    void signalLockChanged(TTemplateLayoutItem* item, bool locked);
    void signalLockChanged(bool locked);
    void signalSelectedStatsChanged(QStringList names);
    void signalSelectedPropertiesChanged(QStringList names);
    void signalExtraStatCountChanged(TTemplateLayoutItem* item, int count);
    void signalExtraPropertyCountChanged(TTemplateLayoutItem* item, int count);
    void signalPropertiesChanged(TTemplateLayoutItem* item);

public slots:
    virtual void slotSetStatsAsRows(bool rows);
    virtual void slotShowRowHeader(bool show);
    virtual void slotShowColumnHeader(bool show);
    virtual void slotSetStats(QStringList names);
    virtual void slotSetProperties(QStringList names);
    virtual void slotSetExtraStatCount(int count);
    virtual void slotSetExtraPropertyCount(int count);
    virtual void slotFontFamilyChanged(QString family);
    virtual void slotFontSizeChanged(int size);
    virtual void slotBoldChanged(bool bold);
    virtual void slotItalicChanged(bool italic);
    virtual void slotTextColorChanged(QColor color);
    virtual void slotReloadTable();
    virtual void slotTableCellEditingStopped(QTableWidgetItem* cell);
    virtual void slotHeaderValueChanged(Qt::Orientation orientation, int index, QString text);
    virtual void slotAddRowToSelectedTable();
    virtual void slotAddColumnToSelectedTable();
    virtual void slotRemoveRowFromSelectedTable();
    virtual void slotRemoveColumnFromSelectedTable();
    virtual void slotCopyTable();
    virtual void slotItemGeometryChanged(TTemplateLayoutItem* item, QRect rect);
    virtual void slotReadColumnWidths(TTemplateLayoutItem* item);
    virtual void slotApplyColumnWidths(TTemplateLayoutItem* item);

public:
    virtual void fillTextTable(TTemplateLayoutItem* item);
    virtual void fillTableWidget(TTemplateLayoutItem* item);
    virtual QTableWidget* currentTableWidget() const;
    virtual void addExtraStat();
    virtual void addExtraProperty();
    virtual void removeStatAt(int index);
    virtual void removePropertyAt(int index);

private:
    struct Lines;
    Lines readLines(TTemplateLayoutItem* item, bool fillEmpty);
    QFont tableFont(TTemplateLayoutItem* item) const;
    QVariant computedValue(const Lines& lines, const QString& stat, const QString& property) const;
    void setExtraCellsEditable(TTemplateLayoutItem* item, bool editable);
    void dropStaleCells(TTemplateLayoutItem* item);
    void connectFontPalette(bool on);
    void fontFlagChanged(const QString& key, bool on);
    void moveLastSection(QHeaderView* header, int visual);
    void boolSetting(const QString& key, bool value, void (TWidgetCreatorTable::*changed)(TTemplateLayoutItem*, bool));

    TTablePalette* mTablePalette = nullptr;
    TRTFPalette* mFontPalette = nullptr;
    QPointer<TFloatingPanel> mTablePalettePanel;
    QPointer<TFloatingPanel> mFontPalettePanel;
    bool mTextMode = false;
    bool mLocked = false;
    bool mReloading = false;
    TTemplateLayoutItem* mCurrentItem = nullptr;
    QList<QAction*> mTableActions;
    // The list the creating window gave; the palette offers every family until then.
    QStringList mAcceptableFonts;
};
