// A small PNG encoder without outside libraries, so that every platform can keep pictures
// (printed pages, frames) as files: 8-bit RGBA, deflate with fixed codes and run and
// row-above matches, which suits pages of flat colour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The PNG file of w x h colour words 0xAARRGGBB, rows from the top; empty for a bad size.
std::vector<uint8_t> encode_png(const uint32_t* pixels, int32_t width, int32_t height);

// Writes the bytes to `path` through a temporary file beside it and a rename, so that the
// file is either whole or absent. False (with `failure` set) when it cannot be written.
bool write_file_whole(const std::string& path, const std::vector<uint8_t>& bytes,
                      std::string& failure);
