// The timer thread: the program's timed events.
#pragma once

void timer_thread_entry();
