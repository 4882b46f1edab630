// The launcher's compiled-in pictures (":/zarvoTools/..."), kept in its static library.
#pragma once

void initLauncherResources();
