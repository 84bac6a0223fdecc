// Every named record of the runtime back to its start value, in one call: the process
// flags, the error record, the key traps, the frame builder and its handshake, the
// window's presentation, the printer, the keyboard and the gestures of the wheel and the
// thimble, and the data folder (none chosen, no page keeper). Start-up calls it first;
// tests call it between cases instead of resetting words one by one.
#pragma once

void reset_runtime_records();
