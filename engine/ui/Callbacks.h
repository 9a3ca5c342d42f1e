#pragma once
// A list of callbacks that a control runs when something happens to it (a click, a value
// change, a hold). Listeners run in the order they were added. The list is copied before a
// run, so a listener may add or remove listeners, or destroy the control, without harm.
#include <functional>
#include <vector>

namespace engine::ui {

template <typename... Args>
class Callbacks {
 public:
  using Fn = std::function<void(Args...)>;

  void AddListener(Fn fn) {
    if (fn) fns_.push_back(std::move(fn));
  }
  void RemoveAllListeners() { fns_.clear(); }
  size_t size() const { return fns_.size(); }
  bool empty() const { return fns_.empty(); }

  void Invoke(Args... args) const {
    if (fns_.empty()) return;
    auto copy = fns_;
    for (auto& fn : copy) fn(args...);
  }

 private:
  std::vector<Fn> fns_;
};

}  // namespace engine::ui
