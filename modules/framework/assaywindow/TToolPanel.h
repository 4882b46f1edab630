// The eight-plot window's floating tool panels (CSV template, gate list, marker list, overlay settings):
// panels inside the window, dragged by their body; while one is open the plot area, the left panel and the
// button group are disabled; nothing reaches the engine before "OK", which Enter presses too.
#pragma once

#include <QFrame>

class QLabel;
class TAEightPlotForm;

class TToolPanel : public QFrame
{
    Q_OBJECT
public:
    TToolPanel(TAEightPlotForm& form, const QString& name, QSize size);

    // Shown at the place, in front, the rest of the window disabled.
    void OpenAt(QPoint place);
    // Centred horizontally over the application panel at the given top.
    void OpenCentred(int top);
    // Beside plot n: right of plots 1, 2, 5 and 6, else left of it, level with its top, kept inside.
    void OpenBesidePlot(int n);
    // Hidden behind the plot area; the window enabled again and the plot area focused.
    void ClosePanel();
    // "OK": what the panel commits; Enter while the panel is visible.
    virtual void Commit() = 0;

    QLabel* Header = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void SetWindowEnabled(bool enabled);
    TAEightPlotForm& mForm;
};
