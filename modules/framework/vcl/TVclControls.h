// The original toolkit's controls the module windows are drawn with: LED lamps, the outlook bar, a status
// bar of fixed-width panels and whole-number edits held to a range.
#pragma once

#include <QColor>
#include <QLabel>
#include <QSpinBox>
#include <QToolBox>
#include <QWidget>

#include <vector>

// A round lamp: lit in its colour, dark in a dim shade of it; its hint is the tool tip.
class TLED : public QWidget
{
    Q_OBJECT
public:
    explicit TLED(QWidget* parent = nullptr, const QColor& colour = QColor(0, 200, 0));

    bool Lit() const { return mLit; }
    void SetLit(bool lit);
    QColor Colour() const { return mColour; }
    void SetColour(const QColor& colour);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint) { setToolTip(hint); }

    QSize sizeHint() const override { return QSize(14, 14); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mLit = false;
    QColor mColour;
};

// A lamp with its caption to the right.
class TLEDLabel : public QWidget
{
    Q_OBJECT
    // Read by scripts and checks as a person reads the lamp.
    Q_PROPERTY(bool lit READ Lit)
public:
    explicit TLEDLabel(const QString& caption, QWidget* parent = nullptr,
                       const QColor& colour = QColor(0, 200, 0));

    bool Lit() const { return LED->Lit(); }
    void SetLit(bool lit) { LED->SetLit(lit); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& hint);

    TLED* LED = nullptr;
    QLabel* Caption = nullptr;
};

// The outlook bar: one page per group, the group's caption on its button.
class TVSOutlookBar : public QToolBox
{
    Q_OBJECT
public:
    explicit TVSOutlookBar(QWidget* parent = nullptr);
    // A new group page named name, titled caption.
    QWidget* AddGroup(const QString& name, const QString& caption);
    // The page of a group by its name; null when there is none.
    QWidget* Group(const QString& name) const;
    void SetGroupCaption(const QString& name, const QString& caption);
    QString GroupCaption(const QString& name) const;
};

// Panels of fixed width side by side, each a text; the last takes what is left.
class TVclStatusBar : public QWidget
{
    Q_OBJECT
public:
    TVclStatusBar(int panels, int panelWidth, QWidget* parent = nullptr);

    int PanelCount() const { return int(mPanels.size()); }
    QLabel* Panel(int index) const { return mPanels.at(size_t(index)); }
    QString PanelText(int index) const { return Panel(index)->text(); }
    void SetPanelText(int index, const QString& text) { Panel(index)->setText(text); }
    // The panel's rectangle in the bar.
    QRect PanelRect(int index) const;
    // The width the panel has when the bar is wide enough for all of them.
    void SetPanelWidth(int index, int width);

protected:
    // Panels wider together than the bar share its width in their proportions, so that none lies over the next.
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitPanels();
    std::vector<QLabel*> mPanels;
    std::vector<int> mWidths;
    int mPanelWidth;
};

// A whole-number edit held to [minimum, maximum]: typed values outside are taken back to the nearest bound.
class TBoundedEdit : public QSpinBox
{
    Q_OBJECT
public:
    TBoundedEdit(int minimum, int maximum, int value, QWidget* parent = nullptr);
};
