// The marker selector of the DNA-fragmentation window: a row of up to four radio buttons, one per histogram
// range marker, each in its marker's colour; exactly one is selected.
#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>

class QButtonGroup;
class QRadioButton;

class TSelectMarker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kButtons = 4;

    explicit TSelectMarker(QWidget* parent = nullptr);

    // The selected button, 0-based. A write selects that button as a click would, so OnChange runs only when
    // the selection changes; an index outside the buttons changes nothing.
    int ItemIndex() const;
    void SetItemIndex(int index);

    bool ShowCaption() const { return mShowCaption; }
    void SetShowCaption(bool show);
    bool Multiple() const { return mMultiple; }
    void SetMultiple(bool multiple);
    int Count() const { return mCount; }
    void SetCount(int count);

    // Button 1 to 4; others are ignored.
    void SetButtonColor(int button, const QColor& colour);
    // Button 1 to 4; null for others.
    QRadioButton* Button(int button) const;

    // Called with the clicked button as sender.
    std::function<void(QObject* sender)> OnChange;

    // The resize handler: each button a quarter of the width, side by side, at top 5.
    void FormResize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ButtonClick(QRadioButton* button);

    std::array<QRadioButton*, kButtons> mButtons{};
    QButtonGroup* mGroup = nullptr;
    bool mShowCaption = false;
    bool mMultiple = true;
    int mCount = kButtons;
};
