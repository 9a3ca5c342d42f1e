#pragma once
// One event as the collector stores it, and the batch body that carries many. Parameter values
// are strings, integers or floating-point numbers, sent as JSON of that type.
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace services::analytics {

using Value = std::variant<std::string, long long, double>;
using Params = std::vector<std::pair<std::string, Value>>;

struct Event {
  std::string name;
  Params params;
};

// Version-4 UUIDs from a generator seeded by the system's random source, never the game's
// seeded generator: two installations, or two runs of one seed, never share an id.
class UuidSource {
 public:
  UuidSource();
  std::string Next();

 private:
  std::mt19937_64 gen_;
};

// "2026-12-25T13:09:01.123Z"
std::string IsoUtc(std::chrono::system_clock::time_point t);

// {"event", "distinct_id", "properties", "timestamp", "uuid"} as one JSON object.
std::string RecordJson(const Event& e, std::string_view distinctId, std::string_view uuid, std::string_view timestamp);

// {"api_key": key, "batch": [records...]}: the records are already JSON objects.
std::string BatchBody(std::string_view apiKey, const std::vector<std::string>& records);

// gzip (RFC 1952) of `data`; empty when zlib fails.
std::string Gzip(std::string_view data);
// The inverse, for the collector and the tests; false on anything that is not whole gzip.
bool Gunzip(std::string_view data, std::string* out);

}  // namespace services::analytics
