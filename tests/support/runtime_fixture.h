#include "platform/headless/headless.h"
// Test support: a fresh runtime for every test, built exactly as start-up builds it
// (every named record reset, then the start-up steps, without threads or a window), on
// the headless platform, so that a test runs alone, in any order and repeatedly.
#pragma once

#include <gtest/gtest.h>

// Resets every runtime record and builds the start-up state again; the headless
// platform's recorded message boxes, keys and pages are cleared too.
void fresh_runtime_state();
// Within a test: clears a pending error, event_pending and the recorded message boxes.
void clear_runtime_errors();

// Base fixture for tests that use the runtime: a fresh runtime state.
class runtime_test : public ::testing::Test {
  protected:
    void SetUp() override { fresh_runtime_state(); }
};
