#pragma once
// Makes a type something a Link can point to. Write UC_LINK_TARGET(Type) once, at namespace
// scope in the source file that defines Type (or, for an interface, beside its declarations).
// The three functions Link.h declares are defined here and nowhere else, so a link to a type
// that no source file made a target fails when the program is linked.
#include "engine/core/Component.h"

#include <typeinfo>

#define UC_LINK_TARGET(T)                                                                      \
  template <> void* engine::LinkCast<T>(engine::Component * c) { return dynamic_cast<T*>(c); } \
  template <> const std::type_info& engine::LinkType<T>() { return typeid(T); }                \
  template <> engine::Component* engine::LinkComponentOf<T>(T * p) { return dynamic_cast<engine::Component*>(p); }
