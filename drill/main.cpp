// The drill program: the runtime on the desktop platform, running the drill's body.
#include "drill/drill.h"
#include "platform/platform.h"
#include "runtime/core/startup.h"

int main(int argc, char** argv) {
    use_desktop_platform();
    program_body = [] { run_drill(); };
    return runtime_main(argc, argv);
}
