#pragma once
// Static triangles for the navigation tests and benchmark: floors and boxes with every face
// wound to face outward, as the scene builder hands them over.
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace navtest {

struct Geometry {
  std::vector<glm::vec3> vertices;
  std::vector<int> indices;

  void Quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 outward) {
    if (glm::dot(glm::cross(b - a, c - a), outward) < 0) std::swap(b, d);
    int i = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
  }
  void Floor(float x0, float z0, float x1, float z1, float y = 0) {
    Quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {0, 1, 0});
  }
  // A solid box standing on the floor; its top is as walkable as any floor.
  void Box(glm::vec3 lo, glm::vec3 hi) {
    glm::vec3 p[8];
    for (int i = 0; i < 8; ++i)
      p[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    Quad(p[0], p[1], p[3], p[2], {0, 0, -1});
    Quad(p[4], p[5], p[7], p[6], {0, 0, 1});
    Quad(p[0], p[2], p[6], p[4], {-1, 0, 0});
    Quad(p[1], p[3], p[7], p[5], {1, 0, 0});
    Quad(p[2], p[3], p[7], p[6], {0, 1, 0});
    Quad(p[0], p[1], p[5], p[4], {0, -1, 0});
  }
  // Four thin walls around [x0,x1]x[z0,z1], no roof: a closed room.
  void Room(float x0, float z0, float x1, float z1, float h = 3, float t = 0.2f) {
    Box({x0, 0, z0}, {x1, h, z0 + t});
    Box({x0, 0, z1 - t}, {x1, h, z1});
    Box({x0, 0, z0}, {x0 + t, h, z1});
    Box({x1 - t, 0, z0}, {x1, h, z1});
  }
};

// A 20 m square floor cut by a wall along z = 0 from the west edge to x = 6, leaving a gap in
// the east (a U-shaped walk from south-west to north-west), and a closed room in the
// south-east corner.
inline Geometry WalledFloor() {
  Geometry g;
  g.Floor(-10, -10, 10, 10);
  g.Box({-10, 0, -0.5f}, {6, 3, 0.5f});
  g.Room(2, -9, 6, -5);
  return g;
}

}  // namespace navtest
