#include "platform/headless/headless.h"
// Test entry: every test program runs on the headless platform (no display, no printer),
// with the runtime state built as the program builds it at start-up.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
