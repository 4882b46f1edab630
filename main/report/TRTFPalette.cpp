/*
 * Builds a small formatting bar and keeps its font, size, style and colour controls in step with a
 * text editor through signals and slots. Choosing a family reports it and then rebuilds the size
 * list for that family, while the size in force is held in mFontSize apart from the combo box.
 * Setters for size and colour are silent, whereas those for family, bold and italic report a
 * change just as a click does. mRebuildingSizes and a signal blocker keep refilling the lists from
 * looking like choices by the user.
 */
#include "report/TRTFPalette.h"

#include "kit/TColorDialog.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{
QPushButton* squareButton(QWidget* parent, const char* name, const QString& text, int width)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(width, 24);
    return button;
}
// The family's sizes in its upright style: families that name it otherwise ("Book", "Regular") would
// leave the list empty under "Normal".
QList<int> smoothSizesOf(const QString& family)
{
    // Three attempts, each made only if the one before found nothing: the style "Normal", the
    // family's own default style, then Qt's standard sizes. The last keeps the size box from being
    // empty.
    QList<int> sizes = QFontDatabase::smoothSizes(family, QStringLiteral("Normal"));
    if (sizes.isEmpty())
        sizes = QFontDatabase::smoothSizes(family, QFontDatabase::styleString(QFont(family)));
    if (sizes.isEmpty())
        sizes = QFontDatabase::standardSizes();
    return sizes;
}
} // namespace

TRTFPalette::TRTFPalette(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TRTFPaletteClass"));
    setWindowTitle(tr("Formatting"));
    setFixedSize(410, 80);
    auto* layoutWidget = new QWidget(this);
    layoutWidget->setObjectName(QStringLiteral("layoutWidget"));
    layoutWidget->setGeometry(10, 10, 396, 64);
    auto* verticalLayout = new QVBoxLayout(layoutWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    mFontLabel = new QLabel(tr("Font:"), layoutWidget);
    mFontLabel->setObjectName(QStringLiteral("fontLabel"));
    mFontLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mFontFamilyCB = new QFontComboBox(layoutWidget);
    mFontFamilyCB->setObjectName(QStringLiteral("mFontFamilyCB"));
    mFontFamilyCB->setEditable(false);
    mFontFamilyCB->setMinimumWidth(250);
    mFontFamilyCB->setMaxVisibleItems(25);
    mFontFamilyCB->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    mSizeLabel = new QLabel(tr("Size:"), layoutWidget);
    mSizeLabel->setObjectName(QStringLiteral("sizeLabel"));
    mSizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mSizeCB = new QComboBox(layoutWidget);
    mSizeCB->setObjectName(QStringLiteral("mSizeCB"));
    mSizeCB->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    horizontalLayout->addWidget(mFontLabel);
    horizontalLayout->addWidget(mFontFamilyCB);
    horizontalLayout->addWidget(mSizeLabel);
    horizontalLayout->addWidget(mSizeCB);
    horizontalLayout->addStretch(1);

    auto* horizontalLayout2 = new QHBoxLayout;
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    mBoldButton = squareButton(layoutWidget, "mBoldButton", QStringLiteral("B"), 24);
    QFont bold(QStringLiteral("Arial"), 12);
    bold.setBold(true);
    mBoldButton->setFont(bold);
    mBoldButton->setCheckable(true);
    mItalicButton = squareButton(layoutWidget, "mItalicButton", QStringLiteral("I"), 24);
    QFont italic(QStringLiteral("Arial"), 12);
    italic.setItalic(true);
    mItalicButton->setFont(italic);
    mItalicButton->setCheckable(true);
    mColorButton = squareButton(layoutWidget, "mColorButton", QString(), 24);
    // A flat button with a filled background shows its palette colour as a swatch, and that
    // palette is also where currentTextColor reads the colour.
    mColorButton->setAutoFillBackground(true);
    mColorButton->setFlat(true);
    mTableButton = squareButton(layoutWidget, "mTableButton", tr("Table"), 50);
    horizontalLayout2->addWidget(mBoldButton);
    horizontalLayout2->addWidget(mItalicButton);
    horizontalLayout2->addWidget(mColorButton);
    horizontalLayout2->addWidget(mTableButton);
    horizontalLayout2->addStretch(1);
    verticalLayout->addLayout(horizontalLayout);
    verticalLayout->addLayout(horizontalLayout2);
    slotSetTextColor(Qt::black);

    // Starts with every installed family accepted, so the first fill of the list filters nothing
    // out.
    mAcceptableFonts = QFontDatabase::families();
    connect(mBoldButton, &QPushButton::toggled, this, &TRTFPalette::signalBoldChanged);
    connect(mItalicButton, &QPushButton::toggled, this, &TRTFPalette::signalItalicChanged);
    connect(mTableButton, &QPushButton::clicked, this, &TRTFPalette::signalCreateTable);
    connect(mFontFamilyCB, &QComboBox::currentIndexChanged, this,
            [this](int index)
            {
                // The family is reported before the sizes are rebuilt, so a listener hears of the
                // new family while currentFontSize still gives the old size.
                const QString family = mFontFamilyCB->itemText(index);
                emit signalFontFamilyChanged(family);
                slotUpdateFontSizeList(family);
            });
    connect(mSizeCB, &QComboBox::currentIndexChanged, this,
            [this](int index) { slotFontSizeChanged(mSizeCB->itemText(index)); });
    connect(mColorButton, &QPushButton::clicked, this, &TRTFPalette::slotChooseTextColor);
    // Comes after the connections, because selecting the first family is what fills the size list
    // through the handler above.
    slotUpdateFontNameList();
}

QString TRTFPalette::currentFontFamily() const
{
    return mFontFamilyCB->currentText();
}

// Read from the member and not from the combo box, whose text changes while the list is being
// rebuilt.
int TRTFPalette::currentFontSize() const
{
    return mFontSize;
}

bool TRTFPalette::isBold() const
{
    return mBoldButton->isChecked();
}

bool TRTFPalette::isItalic() const
{
    return mItalicButton->isChecked();
}

QColor TRTFPalette::currentTextColor() const
{
    return mColorButton->palette().color(mColorButton->backgroundRole());
}

QStringList TRTFPalette::acceptableFontList() const
{
    return mAcceptableFonts;
}

// The list holds sizes as plain decimal text, so the number is converted and looked up as text.
void TRTFPalette::slotSetFontSize(int fontSize)
{
    slotSetFontSize(QString::number(fontSize));
}

// A size the current list does not offer is ignored and leaves the size in force as it was.
void TRTFPalette::slotSetFontSize(QString fontSizeStr)
{
    bool whole = false;
    const int size = fontSizeStr.toInt(&whole);
    const int index = mSizeCB->findText(fontSizeStr, Qt::MatchExactly);
    if (index < 0)
        return;
    // Set from outside: the size in force, not a choice to report.
    if (whole)
        mFontSize = size;
    mSizeCB->setCurrentIndex(index);
}

// Goes through toggled, so a real change emits signalBoldChanged; setting the state it already has
// emits nothing.
void TRTFPalette::slotSetBold(bool flag)
{
    mBoldButton->setChecked(flag);
}

void TRTFPalette::slotSetItalic(bool flag)
{
    mItalicButton->setChecked(flag);
}

// Offers the installed families that are also acceptable, in the order of the installed list. An
// empty acceptable list means no filter, and if nothing matches, "System" is the single entry.
void TRTFPalette::slotUpdateFontNameList()
{
    QStringList families = QFontDatabase::families();
    if (!mAcceptableFonts.isEmpty())
    {
        families.erase(std::remove_if(families.begin(), families.end(),
                                      [this](const QString& family) { return !mAcceptableFonts.contains(family); }),
                       families.end());
        if (families.isEmpty())
            families << QStringLiteral("System");
    }
    // Clearing and filling would each move the index and report a family. Silencing them, going to
    // -1 and then selecting 0 unblocked gives exactly one change, which also rebuilds the sizes;
    // without the -1, index 0 could already be current and nothing would be emitted.
    QSignalBlocker blocker(mFontFamilyCB);
    mFontFamilyCB->clear();
    mFontFamilyCB->addItems(families);
    mFontFamilyCB->setCurrentIndex(-1);
    blocker.unblock();
    mFontFamilyCB->setCurrentIndex(0);
}

void TRTFPalette::slotChooseTextColor()
{
    const QColor current = currentTextColor();
    const QColor chosen = TColorDialog::getColor(current, this, tr("Choose a text color"));
    // The picker answers a cancel with the colour it was given.
    if (!chosen.isValid() || chosen == current)
        return;
    // The swatch changes before the signal, so a listener that asks for currentTextColor gets the
    // new colour.
    slotSetTextColor(chosen);
    emit signalTextColorChanged(chosen);
}

void TRTFPalette::slotUpdateFontSizeList(QString familyName)
{
    const int kept = currentFontSize();
    // Clearing the box and adding its first item both move the index. The flag makes
    // slotFontSizeChanged ignore that, so mFontSize keeps its value until it is looked up in the
    // new list.
    mRebuildingSizes = true;
    mSizeCB->clear();
    for (int size : smoothSizesOf(familyName))
        mSizeCB->addItem(QString::number(size));
    slotSetFontSize(kept);
    mRebuildingSizes = false;
}

void TRTFPalette::slotSetAcceptableFontList(QStringList fontList)
{
    mAcceptableFonts = fontList;
    // Refilling selects the first family again, so this also emits signalFontFamilyChanged.
    slotUpdateFontNameList();
}

// Reports only a new whole number chosen in the box; empty text from a cleared list and the size
// already in force are passed over.
void TRTFPalette::slotFontSizeChanged(QString sizeStr)
{
    if (mRebuildingSizes)
        return;
    bool whole = false;
    const int size = sizeStr.toInt(&whole);
    if (!whole || size == mFontSize)
        return;
    mFontSize = size;
    emit signalFontSizeChanged(size);
}

// An unknown family is ignored. A known one that is not yet current runs the same handler as a
// choice by hand, signal included.
void TRTFPalette::slotSetFontFamily(QString familyName)
{
    const int index = mFontFamilyCB->findText(familyName, Qt::MatchExactly);
    if (index >= 0)
        mFontFamilyCB->setCurrentIndex(index);
}

// Writes the palette role that currentTextColor reads. It emits nothing; slotChooseTextColor
// reports the user's choice itself.
void TRTFPalette::slotSetTextColor(QColor color)
{
    QPalette palette = mColorButton->palette();
    palette.setColor(mColorButton->backgroundRole(), color);
    palette.setColor(QPalette::Button, color);
    mColorButton->setPalette(palette);
}

void TRTFPalette::slotSetTableButtonVisible(bool show)
{
    mTableButton->setVisible(show);
}
