#pragma once
// Versioned handles for things that can die while others still hold a reference to them: a
// tween, a routine, a pooled object, a physics body. A handle is a slot index plus the slot's
// generation at the time it was handed out; when the slot is freed its generation moves on,
// so a stale handle fails its lookup and the call that used it does nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

template <typename Tag>
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never issued: a default handle is always invalid
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(const Handle&, const Handle&) = default;
};

// Slot storage behind handles. Owns its values; Get returns null for a stale handle.
// Freed slots are reused; values must be default-constructible and movable.
template <typename T, typename Tag = T>
class SlotMap {
 public:
  using HandleType = Handle<Tag>;

  HandleType Insert(T value) {
    uint32_t i;
    if (!free_.empty()) {
      i = free_.back();
      free_.pop_back();
    } else {
      i = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[i];
    s.value = std::move(value);
    s.live = true;
    ++live_;
    return {i, s.generation};
  }

  T* Get(HandleType h) {
    if (h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return (s.live && s.generation == h.generation) ? &s.value : nullptr;
  }
  const T* Get(HandleType h) const { return const_cast<SlotMap*>(this)->Get(h); }

  bool Erase(HandleType h) {
    if (!Get(h)) return false;
    Slot& s = slots_[h.index];
    s.live = false;
    s.value = T{};
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(h.index);
    --live_;
    return true;
  }

  std::size_t size() const { return live_; }

  // Visits live values in slot order with their handles; `f` may not insert or erase.
  template <typename F> void ForEach(F&& f) {
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].live) f(HandleType{i, slots_[i].generation}, slots_[i].value);
  }

 private:
  struct Slot {
    T value{};
    uint32_t generation = 1;
    bool live = false;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  std::size_t live_ = 0;
};

}  // namespace engine
