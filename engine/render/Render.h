#pragma once
// engine/render: the window, the camera, meshes, materials, lights, lines, world texts and the
// renderer that draws them and the UI tree. Components (Camera, MeshRenderer, Light,
// LineRenderer, WorldText) are plain data on GameObjects; the scene owns them. Meshes are shared
// and CPU-side; the Renderer uploads what it needs lazily, so everything but Window and
// Renderer works headless (no display, no GL) — camera math included. Nothing here pumps SDL
// events: that is engine/input's job. Headless runs make no Window and no Renderer at all.
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Textures.h"
#include "engine/render/Window.h"
#include "engine/render/WorldText.h"
