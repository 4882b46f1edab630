// Symbol export of the core library builds: everything is hidden unless marked.
#pragma once

#define ZARVO_EXPORT __attribute__((visibility("default")))
