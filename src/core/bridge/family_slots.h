#pragma once
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace vantrel {

// The state command families keep across commands (names, servers, sessions, tables): one object
// per family, made on first use and destroyed with the host that keeps the slots, the latest
// first.
class FamilySlots {
 public:
  FamilySlots() = default;
  ~FamilySlots() { Clear(); }
  FamilySlots(const FamilySlots&) = delete;
  FamilySlots& operator=(const FamilySlots&) = delete;

  // The family's object; `make` returns a std::shared_ptr<State> when there is none yet.
  template <typename State, typename Make>
  State& Get(Make&& make) {
    for (Slot& slot : slots_) {
      if (slot.type == typeid(State)) return *static_cast<State*>(slot.state.get());
    }
    std::shared_ptr<State> state = make();
    slots_.push_back({typeid(State), state});
    return *state;
  }

  void Clear() {
    while (!slots_.empty()) slots_.pop_back();
  }

 private:
  struct Slot {
    std::type_index type;
    std::shared_ptr<void> state;
  };
  std::vector<Slot> slots_;
};

}  // namespace vantrel
