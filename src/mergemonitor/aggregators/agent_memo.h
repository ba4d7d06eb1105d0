#pragma once
// AgentMemo: the answer of a test that depends on the user agent alone (the platform rules, the
// robot signs of the spider test), kept per agent text, so that a run tests each agent once and
// not each line or visit. At most kMaxAgents agents are kept; one more empties the memo, so a
// log of ever-new agents costs one look-up per test more than testing every time.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orv::agg {

template <typename T>
class AgentMemo {
 public:
  static constexpr std::size_t kMaxAgents = 4096;

  // The answer of `test(agent)`, tested only for an agent not met before.
  template <typename Test>
  T Get(std::string_view agent, const Test& test) {
    if (const auto it = answers_.find(agent); it != answers_.end()) return it->second;
    if (answers_.size() >= kMaxAgents) answers_.clear();
    const T answer = test(agent);
    answers_.emplace(std::string(agent), answer);
    return answer;
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::unordered_map<std::string, T, Hash, std::equal_to<>> answers_;
};

}  // namespace orv::agg
