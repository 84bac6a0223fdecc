#include "platform/headless/headless.h"
// Test support: the runtime state built once per test program exactly as start-up builds
// it (without threads or a window), on the headless platform.
#pragma once

#include <gtest/gtest.h>

// Builds the state on first call; later calls do nothing.
void ensure_runtime_state();
// Clears a pending error, event_pending and the recorded message boxes.
void clear_runtime_errors();

// Base fixture for tests that use the runtime: state built, no error pending.
class runtime_test : public ::testing::Test {
  protected:
    void SetUp() override {
        ensure_runtime_state();
        clear_runtime_errors();
    }
};
