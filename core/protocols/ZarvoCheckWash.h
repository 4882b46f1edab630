// The instrument check's wash of capillary and mixer before its bead tube is prepared.
#pragma once

class CZarvoAssayEngine;
class CZarvoLoadDriver;

// The load driver's answer; the active worklist's wash settings in automation, fixed ones otherwise.
int ZarvoCheckWash(CZarvoLoadDriver& load, CZarvoAssayEngine* engine);
