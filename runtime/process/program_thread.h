// The program thread: runs the program body, and ends or parks when it is done.
#pragma once

void program_thread_entry();
[[noreturn]] void end_program();
[[noreturn]] void park_program_thread();
