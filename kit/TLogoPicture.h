// The program's logo, shown in the message dialogs and the status bar.
#pragma once

#include <QPixmap>

QPixmap logoPicture();
