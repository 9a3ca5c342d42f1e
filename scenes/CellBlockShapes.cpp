/*
 * Turns one JSON part description into triangles appended to the caller's mesh. BuildShape picks a
 * branch by the part's shape name and gathers the result in a scratch mesh, which is appended to
 * the output only on success. Primitives and bars are positioned through Place, while walls and
 * slabs take their position straight from their own coordinates. Those two hand their openings to
 * RectMinusHoles, which works in a flat 2D plane, and then thicken each remaining rectangle into a
 * box.
 */
#include "scenes/CellBlockShapes.h"

#include "scenes/SceneData.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <set>

namespace scenes {
namespace {

using nlohmann::json;
using engine::render::Mesh;

std::vector<float> Floats(const json& j, const char* key) { return Value<std::vector<float>>(j, key, {}); }

glm::vec3 V3(const json& j, const char* key, glm::vec3 fallback) {
  auto v = Floats(j, key);
  return v.size() == 3 ? glm::vec3(v[0], v[1], v[2]) : fallback;
}
glm::vec2 V2(const json& j, const char* key, glm::vec2 fallback) {
  auto v = Floats(j, key);
  return v.size() == 2 ? glm::vec2(v[0], v[1]) : fallback;
}

// Angles are in degrees. The rotation applies before the translation, so a part turns about its
// own origin and "at" is not itself rotated.
glm::mat4 Place(const json& p) {
  glm::mat4 m = glm::translate(glm::mat4(1.f), V3(p, "at", glm::vec3(0.f)));
  return m * glm::mat4_cast(glm::quat(glm::radians(V3(p, "euler", glm::vec3(0.f)))));
}

void AddBox(Mesh& out, glm::vec3 centre, glm::vec3 size, const glm::mat4& m = glm::mat4(1.f)) {
  out.Append(Mesh::Box(size), m * glm::translate(glm::mat4(1.f), centre));
}

bool Bars(const json& p, Mesh& out, std::string* error) {
  glm::vec2 size = V2(p, "size", glm::vec2(1.f, 2.2f));
  float r = Value<float>(p, "radius", 0.02f);
  float spacing = Value<float>(p, "spacing", 0.14f);
  if (size.x <= 0 || size.y <= 0 || r <= 0 || spacing <= 0) {
    if (error) *error = "bars need a positive size, radius and spacing";
    return false;
  }
  glm::mat4 m = Place(p);
  // At least two bars, which also keeps the division by count - 1 below from being by zero. Width
  // 1 with spacing 0.14 gives 7 + 1 = 8 bars. Spacing only sets the count: the bars are then
  // spread evenly, here with centres from -0.48 to 0.48, about 0.137 apart.
  int count = std::max(2, static_cast<int>(size.x / spacing) + 1);
  float rail = Value<float>(p, "rail", 0.05f);
  Mesh bar = Mesh::Cylinder(r, size.y, 8);
  for (int i = 0; i < count; ++i) {
    float x = -size.x * 0.5f + r + (size.x - 2 * r) * static_cast<float>(i) / static_cast<float>(count - 1);
    out.Append(bar, m * glm::translate(glm::mat4(1.f), {x, size.y * 0.5f, 0}));
  }
  for (float y : {rail * 0.5f, size.y * 0.55f, size.y - rail * 0.5f}) AddBox(out, {0, y, 0}, {size.x, rail, rail * 0.6f}, m);
  return true;
}

bool Wall(const json& p, Mesh& out, std::string* error) {
  glm::vec2 a = V2(p, "from", glm::vec2(0.f)), b = V2(p, "to", glm::vec2(1.f, 0.f));
  float height = Value<float>(p, "height", 3.f), thick = Value<float>(p, "thickness", 0.2f), base = Value<float>(p, "base", 0.f);
  float len = glm::distance(a, b);
  if (len <= 1e-3f || height <= 0 || thick <= 0) {
    if (error) *error = "a wall needs two different ends, a height and a thickness";
    return false;
  }
  std::vector<Rect2> holes;
  for (const json& o : p.value("openings", json::array())) {
    float at = Value<float>(o, "at", len * 0.5f), w = Value<float>(o, "width", 1.f);
    // Openings lie in the wall's own plane: "at" is the opening's middle, measured along the wall
    // from its "from" end, and bottom and top are heights above the wall's base, not above the
    // floor.
    holes.push_back({{at - w * 0.5f, Value<float>(o, "bottom", 0.f)}, {at + w * 0.5f, Value<float>(o, "top", 2.f)}});
  }
  glm::vec2 d = (b - a) / len;
  // Local frame of the wall: x along it, y up, z across; the wall's centre line is from -> to.
  glm::mat4 frame(1.f);
  // The second component of d is a floor z, hence its place in the third row. The axes are unit
  // length and right-handed, so boxes are neither scaled nor mirrored. A wall from (0, 0) to (0,
  // 4) has its local x along +z and its local z along -x.
  frame[0] = glm::vec4(d.x, 0, d.y, 0);
  frame[1] = glm::vec4(0, 1, 0, 0);
  frame[2] = glm::vec4(-d.y, 0, d.x, 0);
  frame[3] = glm::vec4(a.x, base, a.y, 1);
  for (const Rect2& r : RectMinusHoles({{0, 0}, {len, height}}, holes)) {
    glm::vec2 c = (r.min + r.max) * 0.5f, s = r.max - r.min;
    AddBox(out, {c.x, c.y, 0}, {s.x, s.y, thick}, frame);
  }
  return true;
}

bool Slab(const json& p, Mesh& out, std::string* error) {
  glm::vec2 size = V2(p, "size", glm::vec2(1.f));
  float thick = Value<float>(p, "thickness", 0.2f), top = Value<float>(p, "top", 0.f);
  glm::vec2 c = V2(p, "centre", glm::vec2(0.f));
  if (size.x <= 0 || size.y <= 0 || thick <= 0) {
    if (error) *error = "a slab needs a positive size and thickness";
    return false;
  }
  std::vector<Rect2> holes;
  for (const json& h : p.value("holes", json::array())) holes.push_back({V2(h, "min", glm::vec2(0.f)), V2(h, "max", glm::vec2(0.f))});
  for (const Rect2& r : RectMinusHoles({c - size * 0.5f, c + size * 0.5f}, holes)) {
    glm::vec2 rc = (r.min + r.max) * 0.5f, s = r.max - r.min;
    // "top" is the upper face and the thickness goes down from it: top 0 and thickness 0.2 put the
    // middle at -0.1.
    AddBox(out, {rc.x, top - thick * 0.5f, rc.y}, {s.x, thick, s.y});
  }
  return true;
}

}  // namespace

// Cuts the rectangle along the hole edges into a grid, so the middle of a cell decides for the
// whole cell. A 4 by 3 wall with a hole at x 1.5 to 2.5, y 0 to 2 has column edges 0, 1.5, 2.5, 4
// and row edges 0, 2, 3: two pieces beside the hole and one full-width piece above it. Holes may
// overlap.
std::vector<Rect2> RectMinusHoles(const Rect2& outer, const std::vector<Rect2>& holes) {
  std::set<float> xs{outer.min.x, outer.max.x}, ys{outer.min.y, outer.max.y};
  for (const Rect2& h : holes) {
    // Clamping lets a hole stick out past the outer rectangle without making cells beyond it. The
    // set drops equal edges, so no cell has zero width.
    for (float x : {h.min.x, h.max.x}) xs.insert(std::clamp(x, outer.min.x, outer.max.x));
    for (float y : {h.min.y, h.max.y}) ys.insert(std::clamp(y, outer.min.y, outer.max.y));
  }
  std::vector<float> X(xs.begin(), xs.end()), Y(ys.begin(), ys.end());
  std::vector<Rect2> out;
  for (size_t j = 0; j + 1 < Y.size(); ++j) {
    // Cells of one row, merged into runs along x.
    bool open = false;
    Rect2 run{};
    for (size_t i = 0; i + 1 < X.size(); ++i) {
      glm::vec2 mid((X[i] + X[i + 1]) * 0.5f, (Y[j] + Y[j + 1]) * 0.5f);
      bool inHole = std::any_of(holes.begin(), holes.end(), [&](const Rect2& h) {
        return mid.x > h.min.x && mid.x < h.max.x && mid.y > h.min.y && mid.y < h.max.y;
      });
      if (!inHole) {
        if (!open) run = {{X[i], Y[j]}, {X[i + 1], Y[j + 1]}}, open = true;
        else run.max.x = X[i + 1];
      } else if (open) {
        out.push_back(run);
        open = false;
      }
    }
    if (open) out.push_back(run);
  }
  return out;
}

bool BuildShape(const json& p, Mesh& out, std::string* error) {
  std::string shape = Value<std::string>(p, "shape", "box");
  Mesh m;
  if (shape == "box") {
    glm::vec3 s = V3(p, "size", glm::vec3(1.f));
    if (glm::any(glm::lessThanEqual(s, glm::vec3(0.f)))) {
      if (error) *error = "a box needs a positive size";
      return false;
    }
    m.Append(Mesh::Box(s), Place(p));
  } else if (shape == "plane") {
    m.Append(Mesh::Plane(V2(p, "size", glm::vec2(1.f))), Place(p));
  } else if (shape == "cylinder") {
    m.Append(Mesh::Cylinder(Value<float>(p, "radius", 0.5f), Value<float>(p, "height", 1.f), Value<int>(p, "segments", 16)), Place(p));
  } else if (shape == "sphere") {
    m.Append(Mesh::Sphere(Value<float>(p, "radius", 0.5f), Value<int>(p, "segments", 16), 12), Place(p));
  } else if (shape == "capsule") {
    m.Append(Mesh::Capsule(Value<float>(p, "radius", 0.5f), Value<float>(p, "height", 2.f), 16, 8), Place(p));
  } else if (shape == "bars") {
    if (!Bars(p, m, error)) return false;
  } else if (shape == "wall") {
    if (!Wall(p, m, error)) return false;
  } else if (shape == "slab") {
    if (!Slab(p, m, error)) return false;
  } else {
    if (error) *error = "unknown shape '" + shape + "'";
    return false;
  }
  out.Append(m);
  return true;
}

}  // namespace scenes
