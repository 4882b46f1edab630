// Creates several stats of one marker in one step and, for a marker just drawn, names the marker; the
// choice comes back as parallel lists (metric code, name, parameter) plus quadrant bits.
#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TGroupItem;
class TStatTemplate;

// Construct it, run one of the two exec functions, and read the results while the object still
// exists. An index i means the same stat in statMetric, statName and statParameterText as long as
// the selection doesn't change.
class TNewStatDialog : public QDialog
{
    Q_OBJECT

public:
    // groupItem may be null, but then no stat template is found and OK can't be enabled. An empty
    // yParameter hides the Y rows.
    TNewStatDialog(QWidget* parent, TGroupItem* groupItem, const QString& prefix, const QString& markerName,
                   bool quadrant, const QString& xParameter, const QString& yParameter);

    bool execForMarker(bool createMarker);
    bool execChooseMarker();

    virtual QString markerName() const;
    virtual QString gateName() const;
    virtual int statCount() const;
    virtual QString statName(int i) const;
    virtual QString parameterShortName(QPushButton* button) const;
    virtual QString statParameterText(int i) const;
    virtual int statMetric(int i) const;
    virtual QList<int> selectedQuadrants() const;
    virtual bool showOnPlot() const;
    virtual void setShowOnPlot(bool on);
    void setShowOnPlotVisible(bool visible);
    virtual QStringList allStatNames() const;

public slots:
    virtual void slotRootStatNameChanged(QString prefix);
    virtual void slotMarkerNameChanged();
    virtual void slotMarkerChanged();
    virtual void slotGateChanged();
    virtual void slotValidate();
    virtual void slotParamChangeHandler();
    virtual void slotParamChanged(QString name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    virtual void updateStatNamePrefix();
    virtual QStringList statNamesOf(QLineEdit* field) const;
    virtual bool validateStatName(QLineEdit* field);
    virtual bool validateMarkerName();
    virtual TStatTemplate* statisticsTemplate() const;
    virtual void markFieldError(QWidget* field, bool error, const QString& message);
    virtual void setParameterButton(QPushButton* button, const QString& name);
    virtual QList<int> selectedMetricCodes() const;
    virtual void setYParameterMetricsVisible(bool visible);
    // Every metric row has to pass through here, or neither validation nor the results will see
    // it.
    virtual void registerMetric(int code, QCheckBox* box, QLineEdit* field);

private:
    void setupForm();
    void moveFocus(QWidget* from, bool forward);

    // Turns null if the group item is destroyed while the dialog lives, hence the test before each
    // use.
    QPointer<TGroupItem> mGroupItem;
    // Set by the constructor at first, then replaced on each change of marker.
    bool mQuadrant = false;
    QPointer<QPushButton> mPendingButton;
    // Codes in the order the rows were created, which the maps lose because they sort by code. The
    // constructor tries its default choice in this order.
    QList<int> mMetricCodes;
    QMap<int, QCheckBox*> mCheckBoxes;
    // A field's enabled state is the only record of the selection. Disabling a surrounding group
    // would therefore drop its rows as well.
    QMap<int, QLineEdit*> mNameFields;
    // This list and the next two share their index: one entry per linear parameter of the run.
    QStringList mParameterDescriptions;
    QStringList mParameterNames;
    QStringList mLogParameterNames;

    QWidget* mMarkerW = nullptr;
    QLabel* mMarkerLabel = nullptr;
    QLineEdit* mMarkerNameLE = nullptr;
    QWidget* mMarkerCBW = nullptr;
    QComboBox* mMarkerCB = nullptr;
    QWidget* mGateW = nullptr;
    QComboBox* mGateCB = nullptr;
    QLineEdit* mStatNameBaseLE = nullptr;
    QGroupBox* mXParamGB = nullptr;
    QGroupBox* mYParamGB = nullptr;
    QPushButton* mXParamSelectButton = nullptr;
    QPushButton* mYParamSelectButton = nullptr;
    QGroupBox* mQuadRegionsW = nullptr;
    QList<QCheckBox*> mQuadBoxes;
    QCheckBox* mShowOnPlot = nullptr;
    // Null until setupForm nears its end; slotValidate takes that as the sign of an unfinished
    // form.
    QPushButton* mOkButton = nullptr;
    QPushButton* mCancelButton = nullptr;
};
