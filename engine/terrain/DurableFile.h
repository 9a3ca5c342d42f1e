#pragma once
// Whole-file writes that a crash cannot tear: the bytes go to "<name>.tmp", are fsync'd, and
// the temporary file is renamed over the old one, so a reader sees the old or the new file,
// never a mix. The rename itself is made durable by SyncDirectory.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::terrain {

inline constexpr const char* kTempSuffix = ".tmp";

// Returns an empty string on success, otherwise what failed (the old file is then untouched);
// *errnoOut, when given, gets the errno of the failure.
std::string WriteFileDurably(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size,
                             int* errnoOut = nullptr);
std::string SyncDirectory(const std::filesystem::path& dir);
// Refuses, unread, what is not a regular file or holds more than `maxBytes`.
std::string ReadWholeFile(const std::filesystem::path& file, std::vector<std::uint8_t>& out,
                          std::size_t maxBytes);

}  // namespace engine::terrain
