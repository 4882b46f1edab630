// The "Table Palette" side panel of a report's statistics table: stats down rows or across columns,
// headers shown, the stats and run properties included, and rows or columns added or deleted. It keeps no
// table state: the table's creator fills it and acts on its signals.
#pragma once

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;

class TTablePalette : public QWidget
{
    Q_OBJECT

public:
    explicit TTablePalette(QWidget* parent = nullptr);

signals:
    void signalLayoutToggled(bool statsAsRows);
    void signalShowRowHeader(bool show);
    void signalShowColumnHeader(bool show);
    void signalStatSelectionChanged(const QStringList& names);
    void signalPropertySelectionChanged(const QStringList& names);
    void signalAddRow();
    void signalAddColumn();
    void signalDeleteRow();
    void signalDeleteColumn();

public slots:
    virtual void slotSetLocked(bool locked);
    virtual void slotSetStatsUsedForRows(bool rows);
    virtual void slotSetShowRowHeader(bool show);
    virtual void slotSetShowColumnHeader(bool show);
    virtual void slotSetStatNames(const QStringList& names);
    virtual void slotSetSelectedStatNames(const QStringList& names);
    virtual void slotStatSelectionChanged();
    virtual void slotSetPropertyNames(const QStringList& names);
    virtual void slotSetSelectedPropertyNames(const QStringList& names);
    virtual void slotPropertySelectionChanged();

private:
    void retranslate();
    static void setNames(QListWidget* list, const QStringList& names);
    static void setChecked(QListWidget* list, const QStringList& names);
    static QStringList checkedNames(const QListWidget* list);

    QCheckBox* mShowColumnHeaderCB = nullptr;
    QCheckBox* mShowRowHeaderCB = nullptr;
    QRadioButton* mStatNamesAsRowsRB = nullptr;
    QRadioButton* mStatNamesAsColumnsRB = nullptr;
    QButtonGroup* mButtonGroup = nullptr;
    QPushButton* mAddRowButton = nullptr;
    QPushButton* mAddColumnButton = nullptr;
    QPushButton* mDeleteRowButton = nullptr;
    QPushButton* mDeleteColumnButton = nullptr;
    QListWidget* mStatNameLW = nullptr;
    QListWidget* mPropertyNameLW = nullptr;
    QWidget* mLayoutBox = nullptr;
    QWidget* mFieldsBox = nullptr;
    QWidget* mStatsBox = nullptr;
    QWidget* mPropertiesBox = nullptr;
};
