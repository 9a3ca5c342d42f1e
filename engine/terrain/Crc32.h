#pragma once
// CRC-32 (IEEE 802.3, reflected, as zip and PNG use it) over a byte range.
#include <cstddef>
#include <cstdint>

namespace engine::terrain {

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace engine::terrain
