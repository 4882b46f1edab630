// The step XML the blue builds' step tables have in common, as string literals so that each step stays one
// literal. For the step-table sources only: the names are short.
#pragma once

#define LOG "<AssayLog str='' />"
#define STOP "<Motor action='Stop' />"
#define WASTE "<Motor speed='250' action='Waste' />"
#define CAPILLARY "<Motor speed='5' action='Capillary' capSpeed='yes' />"
#define RATE "<RawDataRate freq='20000' />"
// The pump reset as a child protocol on the first run, and on every 20th run too.
#define PUMP_RESET "<ChildProtocol name='Pump Reset Protocol' onFirstRun='yes' />"
#define PUMP_RESET_EVERY_20 "<ChildProtocol name='Pump Reset Protocol' onFirstRun='yes' repeatAtRun='20' />"
