#pragma once
// Failures served on demand, so that the app's reliability paths run against a real peer.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace devserver {

struct FaultConfig {
  std::int64_t latencyMs = 0;  // added before every answer
  double errorRate = 0;        // share of answers replaced by 500
  int errorNext = 0;           // the next N requests answer 500
  double timeoutRate = 0;      // share of requests held for timeoutMs before the answer
  int timeoutNext = 0;
  std::int64_t timeoutMs = 30000;
  double dropRate = 0;  // share of connections closed without an answer
  int dropNext = 0;
  double unparsableRate = 0;  // share of successful answers whose body is cut into invalid JSON
  int unparsableNext = 0;
  int unauthorizedNext = 0;  // the next N requests carrying a bearer token, the token grant aside, answer 401
  bool unauthorizedEmptyBody = false;
  std::string pathPrefix;  // faults apply only to paths starting with it; empty means all
  // Answers to paths starting with bandwidthPathPrefix (empty: all) are sent at most this many
  // bytes per second (0: no limit), so that download progress can be watched on loopback.
  std::int64_t bandwidthBytesPerSecond = 0;
  std::string bandwidthPathPrefix;

  nlohmann::json ToJson() const;
  // Takes the keys present in `patch`; others keep their value. Throws on a wrong type or range.
  void Merge(const nlohmann::json& patch);
};

struct FaultDecision {
  std::int64_t delayMs = 0;
  bool held = false;  // delayMs holds a time-out fault, not only the latency
  bool error = false;
  bool drop = false;
  bool unparsable = false;
  bool unauthorized = false;
  bool unauthorizedEmptyBody = false;
  std::int64_t bandwidthBytesPerSecond = 0;  // 0: no limit
};

class FaultInjector {
 public:
  explicit FaultInjector(FaultConfig config, std::uint64_t seed);

  FaultConfig Config() const;
  void SetConfig(FaultConfig config);
  void Merge(const nlohmann::json& patch);

  // One decision per request; the "next N" counters are used up here.
  FaultDecision Decide(const std::string& path, bool hasBearer);

 private:
  bool Roll(double rate, int& next);
  static bool Idle(const FaultConfig& config);

  // No fault set: requests skip the lock.
  std::atomic<bool> _idle{true};
  mutable std::mutex _mutex;
  FaultConfig _config;
  std::mt19937_64 _random;
};

}  // namespace devserver
