// The small dialog in which the user describes a new stat on a marker: stat name, marker name, metric,
// parameter and, for quadrant markers, the quadrants.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class TRunItem;

class TStatInfoInputDialog : public QDialog
{
    Q_OBJECT

public:
    // Layout 0 names a new marker; layout 1 shows an existing marker's name read-only.
    TStatInfoInputDialog(QWidget* parent, int layout, bool quadrantChoice, const QString& defaultParameter,
                         const QStringList& parameterFilter);

    void setStatName(const QString& name);
    void setMarkerName(const QString& name);
    void setRunItem(TRunItem* run);
    QString statName() const;
    QString markerName() const;
    QString parameterName() const;
    int metricCode() const;
    QList<int> selectedQuadrants() const;

public slots:
    void slotMetricSelectionChanged(int index);

protected:
    bool event(QEvent* event) override;

private:
    QLineEdit* mStatNameEdit = nullptr;
    QLineEdit* mMarkerNameEdit = nullptr;
    QComboBox* mMetricBox = nullptr;
    QComboBox* mParameterBox = nullptr;
    QLabel* mParameterLabel = nullptr;
    QWidget* mQuadrantPanel = nullptr;
    QLabel* mQuadrantLabel = nullptr;
    QButtonGroup* mQuadrantGroup = nullptr;
    QLabel* mLogoLabel = nullptr;
    QDialogButtonBox* mButtonBox = nullptr;
    int mLayout = 0;
    QString mDefaultParameter;
    QStringList mParameterFilter;
    QPointer<TRunItem> mRunItem;
    // The run's parameter index of each entry of the parameter box.
    QList<int> mParameterIndexes;
};
