// One item of a report template: its widget for the layout, its properties kept as strings, and its
// edit-mode, selection and activation state, which it forwards to the item's kind.
#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidgetItem>

class TTemplateWidgetCreator;
class TTemplateWorkspace;

using TPropertyMap = QMap<QString, QString>;

// The stored geometry and placement flags of an item, read from its properties.
struct TItemPlacement
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool anchorLeft = false;
    bool anchorRight = false;
    bool anchorTop = false;
    bool anchorBottom = false;
    bool resizableHorizontally = false;
    bool resizableVertically = false;
};

class TTemplateLayoutItem : public QObject, public QWidgetItem
{
    Q_OBJECT
public:
    explicit TTemplateLayoutItem(QWidget* widget);
    ~TTemplateLayoutItem() override;

    bool eventFilter(QObject* object, QEvent* event) override;
    // Sets the widget's geometry, then tells the kinds.
    void setGeometry(const QRect& rect) override;

    virtual void setProperties(const TPropertyMap& properties);
    virtual TPropertyMap properties() const;
    virtual QStringList propertyKeys(bool exceptReserved) const;
    virtual bool isBoolKey(const QString& key) const;
    virtual bool hasProperty(const QString& key) const;
    virtual int removeProperty(const QString& key);

    // The getters with a default store it first when the key is missing; those without store nothing.
    virtual QString stringProperty(const QString& key, const QString& defaultValue);
    virtual QString stringProperty(const QString& key) const;
    virtual void setStringProperty(const QString& key, const QString& value);
    virtual QStringList stringListProperty(const QString& key, const QStringList& defaultValue);
    virtual QStringList stringListProperty(const QString& key) const;
    virtual void setStringListProperty(const QString& key, const QStringList& value);
    virtual int intProperty(const QString& key, int defaultValue);
    virtual int intProperty(const QString& key) const;
    virtual void setIntProperty(const QString& key, int value);
    virtual QColor colorProperty(const QString& key, const QColor& defaultValue);
    virtual QColor colorProperty(const QString& key) const;
    virtual void setColorProperty(const QString& key, const QColor& value);
    virtual QList<int> intListProperty(const QString& key, const QList<int>& defaultValue);
    virtual QList<int> intListProperty(const QString& key) const;
    virtual void setIntListProperty(const QString& key, const QList<int>& value);
    virtual float floatProperty(const QString& key, float defaultValue);
    virtual float floatProperty(const QString& key) const;
    virtual void setFloatProperty(const QString& key, float value);
    virtual QList<float> floatListProperty(const QString& key, const QList<float>& defaultValue);
    virtual QList<float> floatListProperty(const QString& key) const;
    virtual void setFloatListProperty(const QString& key, const QList<float>& value);
    virtual bool boolProperty(const QString& key, bool defaultValue);
    virtual bool boolProperty(const QString& key) const;
    virtual void setBoolProperty(const QString& key, bool value);

    virtual TTemplateWidgetCreator* creator() const;
    virtual void setSelected(bool selected);
    virtual void setLocked(bool locked);
    virtual void setEditMode(bool on);
    virtual void setActive(bool active);
    virtual bool isEditMode() const;
    virtual bool isActive() const;
    virtual TTemplateWorkspace* workspace() const;
    virtual bool isSelected() const;
    virtual bool isLocked() const;
    virtual void applyProperties();

    // Read once per change of the properties: the layout asks for it on every resize.
    const TItemPlacement& placement() const;

signals:
    void signalGeometryChanged(TTemplateLayoutItem* item, QRect rect);

private:
    void changed() { mPlacementValid = false; }

    TPropertyMap mProperties;
    mutable TItemPlacement mPlacement;
    mutable bool mPlacementValid = false;
    bool mSelected = false;
    bool mEditMode = false;
    bool mActive = false;
};
