// The dialog that edits the four corner texts of a plot, each in a stats text editor that offers the
// statistic names on right click.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class TStatTextEdit;

// The editor's form, built in code.
class Ui_TPlotQuadLabelEditorClass
{
public:
    QGridLayout* gridLayout = nullptr;
    TStatTextEdit* mQuadText_TL = nullptr;
    TStatTextEdit* mQuadText_TR = nullptr;
    TStatTextEdit* mQuadText_BL = nullptr;
    TStatTextEdit* mQuadText_BR = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QLabel* label = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class TPlotQuadLabelEditor : public QDialog, public Ui_TPlotQuadLabelEditorClass
{
    Q_OBJECT

public:
    // The four corner texts of a plot, in the order the editor takes them.
    struct Texts
    {
        QString topLeft;
        QString topRight;
        QString bottomLeft;
        QString bottomRight;

        bool operator==(const Texts&) const = default;
    };

    TPlotQuadLabelEditor(QWidget* parent, const QString& topLeft, const QString& topRight,
                         const QString& bottomLeft, const QString& bottomRight);

    // The statistic names that each editor's right-click menu offers.
    void setStatNames(const QStringList& names);

    // After acceptance the edited texts, otherwise the ones given.
    QString topLeftText() const { return mTopLeftText; }
    QString topRightText() const { return mTopRightText; }
    QString bottomLeftText() const { return mBottomLeftText; }
    QString bottomRightText() const { return mBottomRightText; }

    // Runs the editor through the dialog runner over the given texts; the edited texts when accepted,
    // nothing when cancelled.
    static std::optional<Texts> editTexts(QWidget* parent, const Texts& texts, const QStringList& statNames);

public slots:
    void accept() override;

private:
    void readEditors();

    QString mTopLeftText;
    QString mTopRightText;
    QString mBottomLeftText;
    QString mBottomRightText;
};
