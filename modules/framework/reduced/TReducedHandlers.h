// The adjust-panel handlers the reduced programs' windows share, on the controls each window hands in: the
// forward-scatter gain, the flow rate, the threshold line, the voltage track bar and the flow rate read
// back from a stored data set.
#pragma once

#include "app/TZarvoCore.h"

class QButtonGroup;
class QLabel;
class QObject;
class QSpinBox;
class QWidget;
class TTrackBar;

namespace ReducedHandlers
{
// " FSC Gain ": only when the radio group itself sent it, the instrument takes gain choice + 1 and the
// label shows labelText; true when it did (the window then reports changed settings while adjusting).
bool GainChange(QObject* sender, const QButtonGroup& group, QLabel& label, const QString& labelText);
// " Flow Rate ": the capillary speed to the engine, and to the run driver at once while a capillary run is
// in progress (status bit 2).
void FlowRateChange(int speed, ZarvoHandle engine, ZarvoHandle driver);
// A moved threshold line: the master-threshold edit takes the whole part of its position.
void ThresholdLineMoved(double position, QSpinBox& threshold);
// The voltage track bar: its position shown with "V" and written into the voltage edit; a drag writes it
// only for the scroll codes of its end (top, bottom, end of scroll).
void TrackChange(const TTrackBar& track, QLabel& shown, QSpinBox& voltage);
void TrackScroll(int code, int position, QSpinBox& voltage);
// Whether a stored rectangle's x parameter is a log one: its name holds "LOG" or is a short log name ("FS-PL").
// The library's own check sees only "LOG", which the blue builds' short names never hold; without the name
// its check decides.
bool RectXLogarithmic(ZarvoHandle engine, const char* region);
// A stored flow rate shown without running the group's handler: the group is disabled while it is set.
void LoadFlowRate(QWidget& group, const QButtonGroup& buttons, int index);
} // namespace ReducedHandlers
