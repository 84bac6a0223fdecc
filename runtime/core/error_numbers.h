// Runtime error numbers, one name per meaning. Numbers 300-315 are critical errors of the
// memory statements; 11, 256-271 and 502-518 end the process at once.
#pragma once

#include <cstdint>

constexpr int32_t ERROR_ILLEGAL_FUNCTION_CALL = 5;
constexpr int32_t ERROR_OVERFLOW = 6;
constexpr int32_t ERROR_SUBSCRIPT_OUT_OF_RANGE = 9;
constexpr int32_t ERROR_DUPLICATE_DEFINITION = 10;
constexpr int32_t ERROR_DIVISION_BY_ZERO = 11;
constexpr int32_t ERROR_OUT_OF_STRING_SPACE = 14;
constexpr int32_t ERROR_BAD_FILE_NUMBER = 52;
constexpr int32_t ERROR_OUT_OF_MEMORY = 257;  // an array too large for memory
constexpr int32_t ERROR_INVALID_HANDLE = 258; // an image or page that does not exist
// Critical "Out of memory" errors numbered by the table that could not grow.
constexpr int32_t ERROR_IMAGE_TABLE_FULL = 502;
constexpr int32_t ERROR_IMAGE_FREE_LIST_FULL = 503;
constexpr int32_t ERROR_SCRATCH_MEMORY_FULL = 504;
