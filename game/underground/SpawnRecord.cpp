/*
 * Turns the map of layers and their objects into compact JSON text and back. Reading tries a
 * strict scanner first, which accepts the exact member order the writer produces; when it refuses,
 * the whole text is parsed again as general JSON. That second pass drops bad layers and objects
 * one at a time with a warning, and calls the text malformed only when its outer shape is wrong.
 * Writer and scanner have to change together, or each load takes the slow way.
 */
#include "game/underground/SpawnRecord.h"

#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "game/state/Types.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace game {
namespace {

void AppendFloat(std::string& out, float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, ec == std::errc{} ? end : buf);
}

// A whole number within int. nlohmann's get<int>() converts a float member as it is, and a
// float beyond int's range ("objectId":1e30) is undefined to convert.
bool ReadInt(const nlohmann::json& v, int& out) {
  if (v.is_number_unsigned()) {
    if (!std::in_range<int>(v.get<std::uint64_t>())) return false;
    out = static_cast<int>(v.get<std::uint64_t>());
  } else if (v.is_number_integer()) {
    if (!std::in_range<int>(v.get<std::int64_t>())) return false;
    out = static_cast<int>(v.get<std::int64_t>());
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // 3.0 passes as 3, while 2.5 fails the trunc test.
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) || d != std::trunc(d))
      return false;
    out = static_cast<int>(d);
  } else {
    return false;
  }
  return true;
}

// The number must use up the whole key: "-2" gives -2, while "2a" and an empty key are refused.
bool ParseKey(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && p == s.data() + s.size();
}

// The record is large (thousands of objects) and read at every start, so the shape we write is
// read by a direct scanner; anything it does not expect goes to the general JSON reader, which
// also explains what is wrong.
class FastReader {
 public:
  explicit FastReader(const std::string& t) : p_(t.data()), end_(t.data() + t.size()) {}

  bool Read(SpawnRecordMap& out) {
    if (!Expect('{') || !Key("objectsByLayer") || !Expect(':') || !Expect('{')) return false;
    if (Peek() == '}') return ++p_, Expect('}') && AtEnd();
    do {
      int layer;
      if (!IntKey(layer) || !Expect(':') || !Expect('{')) return false;
      // Made before the layer's objects are read, so an empty layer stays in the record; the
      // spawner takes a recorded layer as already spawned.
      LayerRecord& objs = out[layer];
      if (Peek() == '}') {
        ++p_;
        // In a do-while, continue jumps to the Comma() test, so the next layer is still read.
        continue;
      }
      do {
        int id;
        ObjectSaveData d;
        if (!IntKey(id) || !Expect(':') || !Expect('{')) return false;
        if (!Key("objectId") || !Expect(':') || !Int(d.objectId) || !Expect(',')) return false;
        if (!Key("prefabID") || !Expect(':') || !Int(d.prefabID) || !Expect(',')) return false;
        if (!Key("x") || !Expect(':') || !Float(d.x) || !Expect(',')) return false;
        if (!Key("y") || !Expect(':') || !Float(d.y) || !Expect(',')) return false;
        if (!Key("z") || !Expect(':') || !Float(d.z) || !Expect('}')) return false;
        // One bad object fails the whole scan; the general reader then skips that object alone and
        // warns about it.
        if (d.prefabID < 0 || d.prefabID >= static_cast<int>(engine::EnumCount<ObjectType>())) return false;
        // from_chars also accepts "inf" and "nan" as floats.
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return false;
        objs[id] = d;
      } while (Comma());
      if (!Expect('}')) return false;
    } while (Comma());
    // Closes the layer map and then the root object; an extra root member ends the fast path here.
    return Expect('}') && Expect('}') && AtEnd();
  }

 private:
  void Skip() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  char Peek() {
    Skip();
    // At the end of the text the zero byte matches none of the characters the callers look for.
    return p_ < end_ ? *p_ : '\0';
  }
  bool Expect(char c) {
    if (Peek() != c) return false;
    ++p_;
    return true;
  }
  bool Comma() {
    if (Peek() != ',') return false;
    ++p_;
    return true;
  }
  bool AtEnd() {
    Skip();
    return p_ == end_;
  }
  bool Key(std::string_view k) {
    if (!Expect('"')) return false;
    // The length test comes first and counts the closing quote, so neither comparison reads past
    // the end.
    if (static_cast<size_t>(end_ - p_) < k.size() + 1 || std::string_view(p_, k.size()) != k || p_[k.size()] != '"')
      return false;
    p_ += k.size() + 1;
    return true;
  }
  bool IntKey(int& v) {
    if (!Expect('"')) return false;
    auto [q, ec] = std::from_chars(p_, end_, v);
    if (ec != std::errc{} || q == end_ || *q != '"') return false;
    p_ = q + 1;
    return true;
  }
  // Stops at the first character that is not part of an integer: for 3.0 it takes 3, the caller's
  // Expect then meets the dot and fails, and ReadInt accepts the value in the second pass.
  bool Int(int& v) {
    Skip();
    auto [q, ec] = std::from_chars(p_, end_, v);
    if (ec != std::errc{}) return false;
    p_ = q;
    return true;
  }
  bool Float(float& v) {
    Skip();
    auto [q, ec] = std::from_chars(p_, end_, v);
    if (ec != std::errc{}) return false;
    p_ = q;
    return true;
  }
  const char* p_;
  const char* end_;
};

}  // namespace

std::string WriteSpawnRecord(const SpawnRecordMap& layers) {
  std::string out;
  out.reserve(64 + layers.size() * 16);
  out += "{\"objectsByLayer\":{";
  bool firstLayer = true;
  for (auto& [layer, objects] : layers) {
    if (!firstLayer) out += ',';
    firstLayer = false;
    out += '"';
    out += std::to_string(layer);
    out += "\":{";
    bool first = true;
    for (auto& [id, o] : objects) {
      if (!first) out += ',';
      first = false;
      out += '"';
      out += std::to_string(id);
      out += "\":{\"objectId\":";
      out += std::to_string(o.objectId);
      out += ",\"prefabID\":";
      out += std::to_string(o.prefabID);
      out += ",\"x\":";
      AppendFloat(out, o.x);
      out += ",\"y\":";
      AppendFloat(out, o.y);
      out += ",\"z\":";
      AppendFloat(out, o.z);
      out += '}';
    }
    out += '}';
  }
  out += "}}";
  return out;
}

SpawnRecordRead ReadSpawnRecord(const std::string& text) {
  SpawnRecordRead r;
  if (FastReader(text).Read(r.layers)) return r;
  // The scanner may have filled some layers before it gave up.
  r.layers.clear();
  // With exceptions off, a syntax error comes back as a discarded value.
  auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    r.malformed = true;
    return r;
  }
  auto layers = doc.find("objectsByLayer");
  // A missing or null map counts as an empty record, not a malformed one, so the spawner does not
  // set the text aside.
  if (layers == doc.end() || layers->is_null()) return r;
  if (!layers->is_object()) {
    r.malformed = true;
    return r;
  }
  for (auto& [layerKey, objects] : layers->items()) {
    int layer = 0;
    if (!ParseKey(layerKey, layer) || !objects.is_object()) {
      engine::log::Warn("SpawnedObjects: layer '{}' is not a layer of objects; skipped", layerKey);
      ++r.skipped;
      continue;
    }
    LayerRecord& out = r.layers[layer];
    for (auto& [idKey, o] : objects.items()) {
      int id = 0;
      ObjectSaveData d;
      bool ok = ParseKey(idKey, id) && o.is_object();
      // at() throws on a missing member and get() on a wrong type; either costs just this object.
      try {
        if (ok) {
          ok = ReadInt(o.at("objectId"), d.objectId) && ReadInt(o.at("prefabID"), d.prefabID);
          d.x = o.at("x").get<float>();
          d.y = o.at("y").get<float>();
          d.z = o.at("z").get<float>();
        }
      } catch (const nlohmann::json::exception&) {
        ok = false;
      }
      // The spawner casts this number straight to ObjectType, so it must be within the enum's
      // count.
      if (ok && (d.prefabID < 0 || d.prefabID >= static_cast<int>(engine::EnumCount<ObjectType>()))) {
        engine::log::Warn("SpawnedObjects: object {} of layer {} has unknown kind {}; skipped", idKey, layer, d.prefabID);
        ++r.skipped;
        continue;
      }
      if (ok && !(std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z))) {
        engine::log::Warn("SpawnedObjects: object {} of layer {} has a position that is not a number; skipped", idKey,
                          layer);
        ++r.skipped;
        continue;
      }
      if (!ok) {
        engine::log::Warn("SpawnedObjects: object '{}' of layer {} is not a saved object; skipped", idKey, layer);
        ++r.skipped;
        continue;
      }
      out[id] = d;
    }
  }
  return r;
}

}  // namespace game
