// The "SpawnedObjects" document as the store hands it back: any text at all.
// Promises checked: nothing escapes or crashes; every object kept has a known kind and a finite
// position; a record that was read writes back to a text that reads to the same record through
// both readers (the direct scanner, and the general JSON reader the scanner falls back to).
#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "fuzz/FuzzCheck.h"
#include "game/state/Types.h"
#include "game/underground/SpawnRecord.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

void CheckObjects(const game::SpawnRecordMap& layers) {
  for (auto& [layer, objects] : layers)
    for (auto& [id, o] : objects) {
      FUZZ_CHECK(o.prefabID >= 0 && o.prefabID < static_cast<int>(engine::EnumCount<game::ObjectType>()));
      FUZZ_CHECK(std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z));
    }
}

bool Same(const game::SpawnRecordMap& a, const game::SpawnRecordMap& b) {
  if (a.size() != b.size()) return false;
  for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
    if (ia->first != ib->first || ia->second.size() != ib->second.size()) return false;
    for (auto oa = ia->second.begin(), ob = ib->second.begin(); oa != ia->second.end(); ++oa, ++ob) {
      const game::ObjectSaveData &x = oa->second, &y = ob->second;
      if (oa->first != ob->first || x.objectId != y.objectId || x.prefabID != y.prefabID || x.x != y.x ||
          x.y != y.y || x.z != y.z)
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::log::SetLevel(engine::log::Level::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const game::SpawnRecordRead r = game::ReadSpawnRecord(text);
  CheckObjects(r.layers);
  if (r.malformed) FUZZ_CHECK(r.layers.empty());
  FUZZ_CHECK(r.skipped >= 0);

  // What was kept is written back in the compact form the scanner reads...
  const std::string written = game::WriteSpawnRecord(r.layers);
  const game::SpawnRecordRead again = game::ReadSpawnRecord(written);
  FUZZ_CHECK(!again.malformed && again.skipped == 0);
  FUZZ_CHECK(Same(r.layers, again.layers));

  // ...and, with a member the scanner does not expect in front, by the general reader alone.
  FUZZ_CHECK(written.starts_with("{\"objectsByLayer\":"));
  const game::SpawnRecordRead general = game::ReadSpawnRecord("{\"a\":0," + written.substr(1));
  FUZZ_CHECK(!general.malformed && general.skipped == 0);
  FUZZ_CHECK(Same(r.layers, general.layers));
  return 0;
}
