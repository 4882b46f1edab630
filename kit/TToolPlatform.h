// What the command-line tools share: drawing off screen where no platform is chosen, and waiting on the
// event loop instead of spinning it.
#pragma once

// Before the application object: a tool never shows a window, so unless QT_QPA_PLATFORM names a platform
// it draws off screen and runs where there is no display (no DISPLAY or WAYLAND_DISPLAY).
void chooseToolPlatform();

// One pass of the event loop that sleeps until an event arrives, at the latest after ms milliseconds, so a
// tool polling a condition between passes leaves the processor to the program it drives.
void waitForEvents(int ms = 10);
