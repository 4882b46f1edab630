// The toolkit's track bar: a change on every new position (set by the program too), and the scroll codes
// of the original, with the end of a drag, of a page step or of a key press reported as its own code.
#pragma once

#include <QSignalBlocker>
#include <QSlider>

class TTrackBar : public QSlider
{
    Q_OBJECT
public:
    enum ScrollCode
    {
        scLineUp,
        scLineDown,
        scPageUp,
        scPageDown,
        scPosition,
        scTrack,
        scTop,
        scBottom,
        scEndScroll,
    };

    explicit TTrackBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    // The position without a Change or a Scroll.
    void SetPositionQuietly(int position)
    {
        const QSignalBlocker blocker(this);
        setValue(position);
    }
    // The ticks' spacing (0: none).
    void SetFrequency(int frequency);

signals:
    void Change();
    void Scroll(int code, int position);

private:
    void OnAction(int action);
    bool mDragging = false;
};
