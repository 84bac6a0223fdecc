// The tables and strings start-up leaves behind.
#include "runtime/core/legacy_memory.h"
#include "runtime/core/process_flags.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/time_base.h"
#include "runtime/errors/key_traps.h"
#include "runtime/process/event_tables.h"
#include "runtime/process/launch_environment.h"
#include "runtime/process/launch_record.h"
#include "tests/support/runtime_fixture.h"

#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

using startup_state = runtime_test;

// Reads the global records as the fixture's start-up left them and changes none, so no test here
// depends on another. Key, timer and device tables are compared with values written out in the
// tests, and the emulated memory is checked at fixed byte offsets. The launch record is compared
// with what the operating system reports about the running process.
TEST_F(startup_state, key_event_table_holds_the_trappable_keys) {
    struct expected {
        int key_code;
        int second_code;
    };
    // Zero-filled, so a slot not assigned below, such as 0 or 15 to 29, is expected to hold no key
    // code at all.
    expected table[KEY_EVENT_COUNT] = {};
    const int function_keys[] = {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00,
                                 0x4000, 0x4100, 0x4200, 0x4300, 0x4400};
    // Shifted by one because slot 0 stays empty: 0x3B00 lands in slot 1 and 0x4400 in slot 10.
    for (int i = 0; i < 10; ++i)
        table[1 + i] = {function_keys[i], 0};
    // Slots 11 to 14 are the ones with a second code; the others expect 0 there.
    table[11] = {0x4800, 100264};
    table[12] = {0x4B00, 100260};
    table[13] = {0x4D00, 100262};
    table[14] = {0x5000, 100258};
    table[30] = {0x8500, 0};
    table[31] = {0x8600, 0};
    for (int i = 0; i < KEY_EVENT_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trapped_keys.key_event_table[i].key_code, table[i].key_code);
        EXPECT_EQ(trapped_keys.key_event_table[i].second_code, table[i].second_code);
        EXPECT_EQ(trapped_keys.key_event_table[i].user_scan_code, 0);
        EXPECT_EQ(trapped_keys.key_event_table[i].replacement, nullptr);
    }
}

TEST_F(startup_state, timer_table_has_one_record_in_use_without_handler) {
    // An assertion, since the lines below index record 0 and must not run on an empty table.
    ASSERT_EQ(events.timer_event_table.size(), 1u);
    EXPECT_EQ(events.timer_event_table[0].in_use, 1);
    EXPECT_EQ(events.timer_event_table[0].handler, 0);
    EXPECT_EQ(events.timer_event_table[0].state, 0);
    EXPECT_EQ(events.timer_event_table[0].pending, 0);
}

TEST_F(startup_state, device_table_registers_keyboard_and_mouse) {
    // The table has its full size from the start; device_count tells how many devices are
    // registered, here in slots 1 and 2, with slot 0 left unused.
    ASSERT_EQ(events.device_table.size(), static_cast<size_t>(DEVICE_TABLE_SIZE));
    EXPECT_EQ(events.device_count, 2);
    EXPECT_EQ(events.device_table[0].in_use, 0);
    EXPECT_EQ(events.device_table[3].in_use, 0);

    const device_record& keyboard = events.device_table[1];
    EXPECT_EQ(keyboard.in_use, 1);
    EXPECT_EQ(keyboard.kind, 2);
    EXPECT_EQ(keyboard.description, "[KEYBOARD][BUTTON]");
    EXPECT_EQ(keyboard.name, "Keyboard");
    EXPECT_EQ(keyboard.buttons, 512);
    // Adding 15 before rounding down leaves 8 to 15 spare bytes: 527 becomes 520, not 512.
    EXPECT_EQ(keyboard.state_size, 520); // (512 + 15) rounded down to 8
    EXPECT_EQ(keyboard.state[0].size(), 520u);
    EXPECT_EQ(keyboard.state[1].size(), 520u);

    const device_record& mouse = events.device_table[2];
    EXPECT_EQ(mouse.kind, 3);
    EXPECT_EQ(mouse.description, "[MOUSE][BUTTON][AXIS][WHEEL]");
    EXPECT_EQ(mouse.name, "Mouse");
    EXPECT_EQ(mouse.buttons, 3);
    EXPECT_EQ(mouse.axes, 2);
    EXPECT_EQ(mouse.wheels, 3);
    // Two axes and three wheels at 4 bytes each, with three buttons at 1 byte, make 23; adding 15
    // gives 38, which rounds down to 32.
    EXPECT_EQ(mouse.state_size, 32); // (8 + 12 + 3 + 15) rounded down to 8
    EXPECT_EQ(mouse.state[0], std::vector<uint8_t>(32, 0));
}

TEST_F(startup_state, data_block_starts_below_the_unallocated_array_cell) {
    EXPECT_EQ(data_block_base(), memory.legacy_memory + 1280);
    const uint8_t zeros[8] = {};
    // The cell fills the last 8 bytes of the 65536-byte block, so block_top may not lie above
    // 65528.
    EXPECT_EQ(std::memcmp(data_block_base() + 65528, zeros, 8), 0);
    EXPECT_LE(strings.block_top, 65528u);
}

TEST_F(startup_state, key_buffer_starts_empty) {
    // Head and tail are two-byte values, low byte first. Both read 0x001E, and equal positions
    // mean an empty ring.
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_HEAD], 0x1E);
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_HEAD + 1], 0);
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_TAIL], 0x1E);
    EXPECT_EQ(memory.legacy_memory[BIOS_KEY_TAIL + 1], 0);
}

TEST_F(startup_state, arguments_and_directories_are_kept) {
    EXPECT_EQ(launch.program_argc, 1);
    EXPECT_STREQ(launch.program_argv[0], "micrometro_test");
    EXPECT_EQ(launch.command_line, "");
    // Only checked for being set, as it depends on where the tests were started.
    EXPECT_FALSE(launch.launch_directory.empty());

    // The executable's directory became the current one.
    char exe[PATH_MAX + 1] = {};
    // readlink adds no terminator. The zeroed buffer is one byte longer than the limit, so the
    // path ends in a zero even at full length.
    ASSERT_GT(readlink("/proc/self/exe", exe, PATH_MAX), 0);
    char cwd[PATH_MAX + 1] = {};
    ASSERT_NE(getcwd(cwd, PATH_MAX), nullptr);
    EXPECT_EQ(launch.program_directory, cwd);
    EXPECT_EQ(launch.program_directory, directory_of_executable(exe));
}

TEST_F(startup_state, window_title_is_unset_until_the_program_sets_one) {
    EXPECT_EQ(launch.window_title, "");
    EXPECT_EQ(process.window_created, 0);
}

} // namespace
