// The tray picture: the 16 tube places of the rack as coloured circles and the 8-by-12 plate as a grid of
// circles, from which the operator picks one well or tube while the frame is selectable.
#pragma once

#include <QColor>
#include <QFrame>

#include <array>
#include <functional>

class QLabel;

// One tube place: a circle of its colour, red while selected; its tag is the place number.
class TTubeShape : public QWidget
{
    Q_OBJECT
public:
    TTubeShape(int tag, QWidget* parent);

    int Tag() const { return mTag; }
    QColor Brush() const { return mBrush; }
    void SetBrush(const QColor& colour);
    // Whether a click may select the place.
    bool Selectable = true;
    std::function<void(TTubeShape*)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int mTag;
    QColor mBrush;
};

// The plate picture; the frame paints it and takes its clicks.
class TWellsBox : public QWidget
{
    Q_OBJECT
public:
    explicit TWellsBox(QWidget* parent) : QWidget(parent) {}
    std::function<void(QPainter&)> OnPaint;
    std::function<void(int x, int y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TAutoLoaderBase : public QFrame
{
    Q_OBJECT
public:
    static inline const QColor kLightGreen = QColor(159, 247, 117);
    static inline const QColor kOrange = QColor(253, 173, 66);
    static inline const QColor kRed = QColor(255, 0, 0);
    static inline const QColor kAqua = QColor(0, 255, 255);
    static inline const QColor kYellow = QColor(255, 255, 0);
    static inline const QColor kPurple = QColor(128, 0, 128);
    static inline const QColor kSilver = QColor(192, 192, 192);
    static constexpr int kPlaces = 16;

    explicit TAutoLoaderBase(QWidget* parent = nullptr);

    // Places 1 to 16; null otherwise.
    TTubeShape* GetTubeShape(int place) const;
    void SetTubeEnabled(int place, bool on);
    // The rack's colours and letters of a tray or instrument type; no repaint.
    void SetTrayType(int type);
    void SetTubeColor(int place, const QColor& colour);
    QColor TubeColor(int place) const;
    // The letter shown beside a place: the wash letters of 11 to 16, the hidden letters of 1 to 4, 9 and
    // 10; null for a place without one.
    QLabel* PlaceLetter(int place) const;
    void DrawWell(QPainter& painter, int row, int column, bool selected) const;
    void SetSelectable(bool on);
    bool Selectable() const { return mSelectable; }
    // The selection without the event; repaints.
    void SetSelection(int row, int column);
    int SelRow = 0;
    int SelColumn = 0;

    void PBWellsPaint(QPainter& painter);
    void PBWellsMouseUp(int x, int y);
    void WellTMouseUp(TTubeShape* shape);

    // A build's own tray: the letter table of a tray type (2 and 3; other types change nothing), the
    // brush of each well state, and tubes picked apart from wells (a tube click then needs
    // TubeSelection, a well click the select mode) with the picked tube in SelectedTubeColour.
    void SetTrayLetters(int type);
    static QColor BaseWellColour(int state);
    std::function<QColor(int state)> WellColour;
    // Rows 1 to 8 and columns 1 to 12; any other place is left alone.
    void PaintWell(QPainter& painter, int row, int column, int state) const;
    bool SeparateTubeSelection = false;
    bool TubeSelection = false;
    QColor SelectedTubeColour = kRed;

    std::function<void()> OnSelectionChanged;
    // Clicks anywhere on the plate picture, selectable or not (the owner's hook).
    std::function<void()> OnWellsClick;

    TWellsBox* PBWells = nullptr;

private:
    void ShowTube(int place);
    void Select(int row, int column);

    bool mSelectable = false;
    std::array<TTubeShape*, kPlaces + 1> mTubes{};
    std::array<QColor, kPlaces + 1> mTubeColors{};
    std::array<QLabel*, kPlaces + 1> mLetters{};
};
