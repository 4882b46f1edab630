// FCS seeds shared by the FCS readers' fuzz programs, built byte by byte by the tests' own file builder.
#pragma once

void WriteFcsSeeds();
