#pragma once
// A look at a store's write-ahead log before SQLite opens it. SQLite silently ignores a log whose
// header or frames fail their checksums and overwrites it at the next write, so committed
// progress in a damaged log would be gone without a word. Reading the log first lets the store
// keep a copy of such a file aside and say so.
#include <filesystem>
#include <string>

namespace engine {

// Empty when `wal` is absent, empty, whole, or only torn at its end (what a kill mid-commit
// leaves, which SQLite rightly drops); otherwise what is wrong with it.
std::string WalDamage(const std::filesystem::path& wal);

}  // namespace engine
