// The drill program: the runtime on the platform it was built for, running the drill's body.
#include "drill/drill.h"
#include "runtime/process/startup.h"

int main(int argc, char** argv) {
    launch.program_body = [] { run_drill(); };
    return runtime_main(argc, argv);
}
