// What the program tells its host about what it is doing, and what the host tells it: a
// browser page asks before it closes while an exercise is under way, offers its own
// keyboard while a name is typed, and sends the waiting printer page when it is left.
#pragma once

// Program thread: an exercise is under way (its work would be lost by leaving now).
void tell_host_unsaved_work(bool unsaved);
// Program thread: the program waits for typed text.
void tell_host_text_wanted(bool wanted);
// The window's handler: the user may be leaving. A printer page waiting for its idle time
// is sent at once; true when there is one.
bool host_leaving();
