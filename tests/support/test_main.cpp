// Test entry: every test program runs on the headless platform (no display, no printer),
// with the runtime state built as the program builds it at start-up.
#include "platform/platform.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    use_headless_platform();
    return RUN_ALL_TESTS();
}
