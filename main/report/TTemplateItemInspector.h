// The "Item Inspector" panel: the reference geometry, anchoring, content alignment and own properties of the
// last selected report item, written back into the item only on Apply.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include "report/TTemplateLayoutItem.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TTemplateLayoutItem;
class TItemPropertyDelegate;

// The panel's widgets, as plain pointers that are null until setupUi has run and belong to the
// panel afterwards.
class TTemplateItemInspectorClass
{
public:
    void setupUi(QWidget* panel);

    // Triggered by the Apply and Cancel buttons; the inspector listens to these actions, not to
    // the buttons.
    QAction* actionApply = nullptr;
    QAction* actionCancel = nullptr;
    QTabWidget* tabWidget = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QLineEdit* mXLE = nullptr;
    QLineEdit* mYLE = nullptr;
    QLineEdit* mWidthLE = nullptr;
    QLineEdit* mHeightLE = nullptr;
    QGroupBox* groupBox_3 = nullptr;
    QCheckBox* cbAnchorTop = nullptr;
    QCheckBox* cbAnchorBottom = nullptr;
    QCheckBox* cbAnchorLeft = nullptr;
    QCheckBox* cbAnchorRight = nullptr;
    QCheckBox* cbResizableH = nullptr;
    QCheckBox* cbResizableV = nullptr;
    QGroupBox* groupBox_4 = nullptr;
    QGroupBox* groupBox_5 = nullptr;
    // The id of each button is the Qt alignment value it stands for.
    QButtonGroup* mFixedAspectRatioAlignmentButtonGroup = nullptr;
    // Row by row from the top left, as the alignment grid shows them.
    QRadioButton* mFixedAspectRatioRB_TopLeft = nullptr;
    QRadioButton* mFixedAspectRatioRB_TopCenter = nullptr;
    QRadioButton* mFixedAspectRatioRB_TopRight = nullptr;
    QRadioButton* mFixedAspectRatioRB_CenterLeft = nullptr;
    QRadioButton* mFixedAspectRatioRB_CenterCenter = nullptr;
    QRadioButton* mFixedAspectRatioRB_CenterRight = nullptr;
    QRadioButton* mFixedAspectRatioRB_BottomLeft = nullptr;
    QRadioButton* mFixedAspectRatioRB_BottomCenter = nullptr;
    QRadioButton* mFixedAspectRatioRB_BottomRight = nullptr;
    QTableWidget* propertyTable = nullptr;
    // Not part of the tab widget, so it is enabled and disabled by the lock alone.
    QGroupBox* arrangementBox = nullptr;
    QPushButton* bringToFrontButton = nullptr;
    QPushButton* bringForwardButton = nullptr;
    QPushButton* sendBackwardButton = nullptr;
    QPushButton* sendToBackButton = nullptr;
    // Checked means locked. Until Apply this is only the panel's state, which may differ from the
    // item's.
    QPushButton* lockButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* applyButton = nullptr;
};

class TTemplateItemInspector : public QWidget
{
    Q_OBJECT
public:
    explicit TTemplateItemInspector(QWidget* parent = nullptr);
    ~TTemplateItemInspector() override;

    TTemplateLayoutItem* currentItem() const { return mItem; }
    const TTemplateItemInspectorClass& form() const { return ui; }
    const QIcon& lockIcon() const { return mLockIcon; }
    const QIcon& unlockIcon() const { return mUnlockIcon; }
    TItemPropertyDelegate* delegate() const { return mDelegate; }

public slots:
    void setItem(TTemplateLayoutItem* item);
    // Reads the item's values into the fields; ignored unless the item is the current one.
    void itemUpdated(TTemplateLayoutItem* item);
    // Refills only the property table and the lock state, leaving the geometry fields, anchors and
    // alignment as they are.
    void slotItemPropertiesChanged();
    void clear();
    void apply();
    void cancel();
    void remove();
    // Locks the panel's fields, not the item; apply passes the state on.
    void setLocked(bool locked);

signals:
    // Sent by apply after the item has taken over the values and before the panel reads them back.
    void itemPropertiesChanged(TTemplateLayoutItem* item);
    // A request: the inspector itself neither deletes the item nor stops showing it.
    void removeItem(TTemplateLayoutItem* item);
    // The four arrangement signals carry no item, so a receiver can ask currentItem. They take
    // effect without Apply.
    void signalBringToFront();
    void signalBringForward();
    void signalSendBackward();
    void signalSendToBack();

private:
    // The four anchor and two resize boxes, which are reset and locked together.
    QList<QCheckBox*> checkBoxes() const;

    TTemplateItemInspectorClass ui;
    // Not owned. It turns null by itself when the item is destroyed, so apply and remove then do
    // nothing.
    QPointer<TTemplateLayoutItem> mItem;
    QIcon mLockIcon;
    QIcon mUnlockIcon;
    // Deleted by the destructor, after it has been taken off the table.
    TItemPropertyDelegate* mDelegate = nullptr;
};
