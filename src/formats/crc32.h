#pragma once
// CRC-32 as zlib computes it: the reflected polynomial 0xEDB88320, all ones
// before the first byte and after the last.

#include <cstddef>
#include <cstdint>
#include <string_view>

// The CRC-32 of the bytes.
std::uint32_t crc32(std::string_view bytes);
