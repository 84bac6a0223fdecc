// The drill program: the runtime on the platform it was built for, running the drill's body.
#include "drill/drill.h"
#include "drill/drill_options.h"
#include "runtime/process/startup.h"

int main(int argc, char** argv) {
    // Named before the window exists, so that task bars and window lists show it.
    launch.window_title = "Micrometro";
    launch.program_body = [] { run_drill(); };
    launch.program_options = drill_command_options();
    return runtime_main(argc, argv);
}
