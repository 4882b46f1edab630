// The formatting palette of rich-text items and of the table item's font: family, size, bold, italic, text
// colour and the button that inserts a table of statistic references.
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;

class TRTFPalette : public QWidget
{
    Q_OBJECT
public:
    explicit TRTFPalette(QWidget* parent = nullptr);

    virtual QString currentFontFamily() const;
    virtual int currentFontSize() const;
    virtual bool isBold() const;
    virtual bool isItalic() const;
    virtual QColor currentTextColor() const;
    virtual QStringList acceptableFontList() const;

    QFontComboBox* familyBox() const { return mFontFamilyCB; }
    QComboBox* sizeBox() const { return mSizeCB; }
    QPushButton* boldButton() const { return mBoldButton; }
    QPushButton* italicButton() const { return mItalicButton; }
    QPushButton* colorButton() const { return mColorButton; }
    QPushButton* tableButton() const { return mTableButton; }

signals:
    void signalFontSizeChanged(int fontSize);
    void signalBoldChanged(bool flag);
    void signalItalicChanged(bool flag);
    void signalCreateTable();
    void signalFontFamilyChanged(QString familyName);
    void signalTextColorChanged(QColor color);
    void signalContentsChanged(QString html);

public slots:
    void slotSetFontSize(int fontSize);
    void slotSetBold(bool flag);
    void slotSetItalic(bool flag);
    void slotUpdateFontNameList();
    void slotChooseTextColor();
    void slotUpdateFontSizeList(QString familyName);
    void slotSetAcceptableFontList(QStringList fontList);
    void slotFontSizeChanged(QString sizeStr);
    void slotSetFontFamily(QString familyName);
    void slotSetFontSize(QString fontSizeStr);
    void slotSetTextColor(QColor color);
    void slotSetTableButtonVisible(bool show);

private:
    bool mRebuildingSizes = false;
    // The size last chosen or set: the size list is rebuilt around it and only a change of it is reported.
    int mFontSize = 10;
    QStringList mAcceptableFonts;
    QLabel* mFontLabel = nullptr;
    QFontComboBox* mFontFamilyCB = nullptr;
    QLabel* mSizeLabel = nullptr;
    QComboBox* mSizeCB = nullptr;
    QPushButton* mBoldButton = nullptr;
    QPushButton* mItalicButton = nullptr;
    QPushButton* mColorButton = nullptr;
    QPushButton* mTableButton = nullptr;
};
