#pragma once
// engine/terrain: the runtime digging kit, as plain data and functions.
//
// What it is: a chunked signed-distance field of the ground under the cell block
// (TerrainField), brush edits on it (dig, add, paint, paint holes, reset, smooth, sharpen with a
// sphere, half sphere, rounded cube or stalagmite), a surface-nets mesher (Mesher) and the
// per-chunk mesh cache (TerrainMeshes), a ray query against the field, and persistence of the
// edited chunks in their stored form (ChunkFile.h: a header and the zstd-compressed samples), as
// bytes handed to a store (TakeUnsavedSamples / TakeUnsavedChunks, LoadChunkBytes) or, in the
// older format still read, one file per chunk. Sizes are brush radii in world units; positions
// are world coordinates, and meshes come out in world coordinates too.
//
// Who owns what: the scene's terrain component owns one TerrainField and one TerrainMeshes.
// The field owns the samples of edited chunks only; never-edited ground is computed from the
// settings and costs no memory. TerrainMeshes owns the ChunkMesh of every chunk; callers read
// them by const reference and copy what they keep (render buffers, physics triangle meshes),
// since the next Update may rebuild them.
//
// When things run: Modify edits at once. ModifyBuffered only queues; the owner calls
// ApplyBuffered once per frame (after the frame's updates, before remeshing), and each edit's
// completion callback runs inside that call, right after its edit. Then TerrainMeshes::Update
// remeshes the dirty chunks and TakeChangedChunks names them for the glue. Persistence runs
// only when called (the glue takes the unsaved chunks at each save point and loads the stored
// ones once at scene load on a fresh field; LoadPersisted reads the older files).
//
// Not allowed: no knowledge of scenes, physics or rendering here; no std::function or heap
// allocation per sample, vertex or triangle (scratch buffers are reused); callbacks must not
// call ApplyBuffered (they may queue more edits, which wait for the next call); one thread per
// field. The outer layer of samples and the cell block's floor outside the shaft never change.
#include "engine/terrain/Brush.h"
#include "engine/terrain/ChunkMesh.h"
#include "engine/terrain/Mesher.h"
#include "engine/terrain/TerrainField.h"
#include "engine/terrain/TerrainMeshes.h"
#include "engine/terrain/TerrainSettings.h"
