// Names and writes a user expression over stats; checks the name against the statistics template as it
// is typed and will not close with an empty expression.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class TStatTemplate;
class TStatTextEdit;

class TNewExpressionDialog : public QDialog
{
    Q_OBJECT

public:
    TNewExpressionDialog(QWidget* parent, TStatTemplate* statTemplate, const QString& name,
                         const QString& expression);

    // The name, or, when the template has one like it, the name numbered so that no stat has it.
    static QString proposedName(const TStatTemplate* statTemplate, const QString& name);

    QString name() const;
    void setName(const QString& name);
    QString expressionText() const;
    void setExpressionText(const QString& text);
    void setNameVisible(bool visible);
    void setNameEnabled(bool enabled);
    // Without an editable name the name row goes and no name is checked.
    void setNameEditable(bool editable) { setNameVisible(editable); }
    void setExcludeExpressions(bool exclude) { mExcludeExpressions = exclude; }
    void setHelpText(const QString& text);
    void setMessage(const QString& text) { setHelpText(text); }

    QLineEdit* nameEdit() const { return mStatNameLE; }
    TStatTextEdit* expressionEdit() const { return mExpressionTE; }
    QPushButton* okButton() const { return mOkButton; }

public slots:
    void accept() override;
    virtual void slotValidate();

protected:
    virtual bool validate();
    virtual void markFieldError(QWidget* widget, bool invalid, const QString& message);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupUi();
    void retranslateUi();

    QPointer<TStatTemplate> mTemplate;
    bool mExcludeExpressions = true;
    QWidget* mStatNameW = nullptr;
    QLabel* mNameLabel = nullptr;
    QLineEdit* mStatNameLE = nullptr;
    QLabel* mExpressionLabel = nullptr;
    TStatTextEdit* mExpressionTE = nullptr;
    QLabel* mHelpLabel = nullptr;
    QPushButton* mOkButton = nullptr;
    QPushButton* mCancelButton = nullptr;
};
