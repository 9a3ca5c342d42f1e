#pragma once
// Enumeration member names as strings. The game forms save keys and JSON members from member
// names, so each enumeration used that way lists its names once, in value order:
//   template <> struct engine::EnumInfo<Color> { static constexpr std::array names{"red", "green"}; };
#include <array>
#include <optional>
#include <string_view>

namespace engine {

template <typename E> struct EnumInfo;  // specialise with `static constexpr std::array names`

template <typename E> constexpr std::string_view NameOf(E e) {
  auto i = static_cast<size_t>(e);
  return i < EnumInfo<E>::names.size() ? std::string_view(EnumInfo<E>::names[i]) : std::string_view();
}

template <typename E> constexpr std::optional<E> ParseEnum(std::string_view s) {
  for (size_t i = 0; i < EnumInfo<E>::names.size(); ++i)
    if (EnumInfo<E>::names[i] == s) return static_cast<E>(i);
  return std::nullopt;
}

template <typename E> constexpr size_t EnumCount() { return EnumInfo<E>::names.size(); }

}  // namespace engine
