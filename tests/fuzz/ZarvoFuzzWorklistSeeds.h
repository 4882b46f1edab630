// Binary worklist seeds (".zwl"), written by the worklist editor's writer, for every reader of the file.
#pragma once

void WriteWorklistSeeds();
