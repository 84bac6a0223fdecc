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
// Critical "Out of memory" errors, numbered by the storage that could not grow.
constexpr int32_t ERROR_IMAGE_TABLE_FULL = 502;
constexpr int32_t ERROR_IMAGE_FREE_LIST_FULL = 503;
constexpr int32_t ERROR_SCRATCH_MEMORY_FULL = 504;
constexpr int32_t ERROR_STRING_DESCRIPTORS_FULL = 508;
constexpr int32_t ERROR_DATA_BLOCK_LIST_FULL = 509;
constexpr int32_t ERROR_STRING_POOL_LIST_FULL = 510;
constexpr int32_t ERROR_TEMPORARY_LIST_FULL = 511;
constexpr int32_t ERROR_STRING_POOL_FULL = 512;
constexpr int32_t ERROR_DATA_BLOCK_FULL = 513;
constexpr int32_t ERROR_DATA_BLOCK_STRING_OVERLAP = 514; // a permanent string's descriptor
constexpr int32_t ERROR_DATA_BLOCK_VIEW_OVERLAP = 515;   // a permanent view's descriptor
