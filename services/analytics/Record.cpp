/*
 * Turns analytics events into upload text. Next and IsoUtc make strings that fit RecordJson's id
 * and time arguments, RecordJson writes one event as a JSON object, BatchBody joins such objects
 * into one body, and Gzip compresses text that Gunzip can read back. The only state that lasts
 * between calls is the generator in UuidSource, which moves on with each id.
 */
#include "services/analytics/Record.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstdio>
#include <ctime>

namespace services::analytics {

UuidSource::UuidSource() {
  std::random_device rd;
  std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
  gen_.seed(seq);
}

std::string UuidSource::Next() {
  std::uint64_t hi = gen_(), lo = gen_();
  // The masks clear bits 12 to 15 of hi and the top two bits of lo before the fixed bits go in, so
  // the fourth printed group starts with 8, 9, a or b.
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 10
  char buf[37];
  std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return buf;
}

std::string IsoUtc(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  // Both parts come from one count, so they cannot disagree: 1123 ms gives second 1 and .123.
  std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
  return buf;
}

std::string RecordJson(const Event& e, std::string_view distinctId, std::string_view uuid, std::string_view timestamp) {
  nlohmann::ordered_json props = nlohmann::ordered_json::object();
  // Each value keeps its own type: a long long 3 is written 3, a double 3.0 is written 3.0. A name
  // that occurs twice keeps its first place and takes the last value.
  for (const auto& [k, v] : e.params) std::visit([&, &k = k](const auto& x) { props[k] = x; }, v);
  nlohmann::ordered_json j;
  j["event"] = e.name;
  j["distinct_id"] = std::string(distinctId);
  j["properties"] = std::move(props);
  j["timestamp"] = std::string(timestamp);
  j["uuid"] = std::string(uuid);
  return j.dump();
}

std::string BatchBody(std::string_view apiKey, const std::vector<std::string>& records) {
  // The key is dumped as JSON so that quotes in it are escaped; the records go in as they are.
  std::string out = "{\"api_key\":" + nlohmann::json(std::string(apiKey)).dump() + ",\"batch\":[";
  size_t total = out.size() + 2;
  for (const auto& r : records) total += r.size() + 1;
  out.reserve(total);
  for (size_t i = 0; i < records.size(); ++i) {
    if (i) out += ',';
    out += records[i];
  }
  out += "]}";
  return out;
}

std::string Gzip(std::string_view data) {
  z_stream z{};
  // 15 + 16: a gzip header and trailer rather than zlib's.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound leaves room for the whole result, so a single deflate call with Z_FINISH can end
  // the stream.
  std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::string();
}

bool Gunzip(std::string_view data, std::string* out) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  out->clear();
  char buf[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_OK || rc == Z_STREAM_END) out->append(buf, sizeof buf - z.avail_out);
    // Input used up with room left in buf means the stream wants bytes that are not there; a full
    // buf only means another round.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_DATA_ERROR;  // cut short
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

}  // namespace services::analytics
