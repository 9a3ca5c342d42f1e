#pragma once
// Writing an output file so that a reader never sees half of it: the bytes go to `<path>.tmp`,
// which is renamed over `path` once complete; on failure no temporary is left behind.
#include <filesystem>
#include <string>

namespace tools::progression {

// False with `error` naming the file and the cause when it cannot.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string& error);

}  // namespace tools::progression
