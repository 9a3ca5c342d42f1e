#pragma once
// The record of spawned underground objects, stored as one JSON document under
// "SpawnedObjects": {"objectsByLayer":{"<layer>":{"<id>":{"objectId":..,"prefabID":..,"x":..,"y":..,"z":..}}}}.
// The member names and nesting are a save format: never change them.
#include <map>
#include <optional>
#include <string>

namespace game {

struct ObjectSaveData {
  int objectId = 0;
  int prefabID = 0;  // the ObjectType value
  float x = 0, y = 0, z = 0;
};

using LayerRecord = std::map<int, ObjectSaveData>;   // object id -> object
using SpawnRecordMap = std::map<int, LayerRecord>;    // layer key -> layer

// One compact line of JSON; floats in their shortest round-trip form.
std::string WriteSpawnRecord(const SpawnRecordMap& layers);

struct SpawnRecordRead {
  SpawnRecordMap layers;
  bool malformed = false;  // the text was not a document of this shape at all
  int skipped = 0;         // entries dropped (unknown kind, non-finite position, bad member)
};
// A missing or null "objectsByLayer" is an empty record. Bad entries are skipped with a warning
// line each and the rest kept; a text that is not such a document at all reads as empty with
// `malformed` set, so the caller can keep the text aside.
SpawnRecordRead ReadSpawnRecord(const std::string& text);

}  // namespace game
