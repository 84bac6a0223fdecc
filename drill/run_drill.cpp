// Placeholder program body until the drill itself is in place: waits for ever.
#include "drill/drill.h"

#include <chrono>
#include <thread>

void run_drill() {
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
