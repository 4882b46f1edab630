// "Table autofiller": the layout of a table to insert into a text box, whose cells hold text fields of
// statistics, one value per statistic or one per statistic and well.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QListWidget;
class QSpinBox;

class TTemplateTextboxLayoutDialogClass
{
public:
    void setupUi(QDialog* dialog);

    QCheckBox* mHeaderCB = nullptr;
    QCheckBox* mForAllWellsCB = nullptr;
    QCheckBox* mRotateCB = nullptr;
    QSpinBox* mColumnCountSpinner = nullptr;
    QSpinBox* mRowCountSpinner = nullptr;
    QSpinBox* mBorderWidthSpinner = nullptr;
    QSpinBox* mCellPaddingSpinner = nullptr;
    QSpinBox* mCellSpacingSpinner = nullptr;
    QLabel* mWellLocLabel = nullptr;
    QListWidget* mWellLocList = nullptr;
    QListWidget* mStatNameList = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
};

class TTemplateTextboxLayoutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TTemplateTextboxLayoutDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    void setStatNames(const QStringList& names);
    void setWellLocations(const QStringList& wells);
    void buildCells();
    int columnCount() const;
    int rowCount() const;
    int borderWidth() const;
    int cellPadding() const;
    int cellSpacing() const;
    // The text of a cell of the inserted table; "Cell" where the built cells have none.
    QString cellText(int row, int column) const;

    const QList<QStringList>& cells() const { return mCells; }
    const TTemplateTextboxLayoutDialogClass& form() const { return ui; }

public slots:
    void slotUpdateDefaultValues();

private:
    static void fill(QListWidget* list, const QStringList& names);
    static QStringList checked(const QListWidget* list);

    TTemplateTextboxLayoutDialogClass ui;
    QList<QStringList> mCells;
};
