// "Template Properties": the name and version of a report template, the program and version it is paired
// with, and the decade modes (4 or 5 decades) it is made for.
#pragma once

#include <QDialog>
#include <QList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TTemplatePropertiesDlgClass
{
public:
    void setupUi(QDialog* dialog);

    QLabel* label = nullptr;
    QLineEdit* mTemplateName = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* mTemplateVersion = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* mPairedAppName = nullptr;
    QLabel* label_6 = nullptr;
    QLineEdit* mPairedAppVersion = nullptr;
    QGroupBox* groupBox = nullptr;
    QRadioButton* radioButton_2 = nullptr;
    QRadioButton* radioButton = nullptr;
    QButtonGroup* mDecadesGroup = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};

class TTemplatePropertiesDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TTemplatePropertiesDlg(QWidget* parent = nullptr);

    virtual QString templateName() const;
    virtual void setTemplateName(const QString& name);
    virtual QString templateVersion() const;
    virtual void setTemplateVersion(const QString& version);
    virtual QString pairedAppName() const;
    virtual void setPairedAppName(const QString& name);
    virtual QString pairedAppVersion() const;
    virtual void setPairedAppVersion(const QString& version);
    // The caption numbers of the checked decade buttons, in the group's order.
    virtual QList<int> supportedDecades() const;
    virtual void setSupportedDecades(const QList<int>& decades);

    const TTemplatePropertiesDlgClass& form() const { return ui; }

private:
    TTemplatePropertiesDlgClass ui;
};

class TTemplateWorkspace;

// Runs the dialog over the workspace's template properties through the dialog seam; an accepted dialog
// writes the five values back, a cancelled one changes nothing. Whether it was accepted.
bool editTemplateProperties(TTemplateWorkspace* workspace, QWidget* parent);
