// The display thread: frames, lock keys, the printer's idle flush and the gestures' keys.
#pragma once

void display_thread_entry();
// One pass of the display loop after its sleep, `pass` counting from 0: the display thread
// runs it about every 16 ms, tests call it directly.
void display_pass_work(unsigned pass);
