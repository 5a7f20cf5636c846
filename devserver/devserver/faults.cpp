/*
 * Decides for each incoming request which fault, if any, the server should act out, and keeps the
 * settings behind that choice. A JSON patch goes through FaultInjector::Merge into
 * FaultConfig::Merge, which checks it and updates the settings; Decide then turns them into a
 * FaultDecision and uses up the "next N" counters. Settings, counters and the random generator
 * share one mutex. The atomic _idle flag repeats whether anything is switched on, so it has to be
 * recomputed after a change to the settings.
 */
#include "devserver/faults.h"

#include <stdexcept>

namespace devserver {

// Uses the same keys that Merge reads, so the output can be sent back as a patch.
nlohmann::json FaultConfig::ToJson() const {
  return nlohmann::json{{"latency_ms", latencyMs},
                        {"error_rate", errorRate},
                        {"error_next", errorNext},
                        {"timeout_rate", timeoutRate},
                        {"timeout_next", timeoutNext},
                        {"timeout_ms", timeoutMs},
                        {"drop_rate", dropRate},
                        {"drop_next", dropNext},
                        {"unparsable_rate", unparsableRate},
                        {"unparsable_next", unparsableNext},
                        {"unauthorized_next", unauthorizedNext},
                        {"unauthorized_empty_body", unauthorizedEmptyBody},
                        {"path_prefix", pathPrefix},
                        {"bandwidth_bps", bandwidthBytesPerSecond},
                        {"bandwidth_path_prefix", bandwidthPathPrefix}};
}

namespace {

void TakeRate(const nlohmann::json& patch, const char* key, double& out) {
  if (!patch.contains(key)) return;
  const double value = patch.at(key).get<double>();
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  if (!(value >= 0 && value <= 1)) throw std::invalid_argument(std::string(key) + " must be between 0 and 1");
  out = value;
}

template <class T>
void TakeCount(const nlohmann::json& patch, const char* key, T& out) {
  if (!patch.contains(key)) return;
  // Read as a signed 64-bit number whatever T is, so that a negative input is still visible to the
  // check below. A value that is not a number throws the JSON library's own exception, not
  // std::invalid_argument.
  const auto value = patch.at(key).get<std::int64_t>();
  if (value < 0) throw std::invalid_argument(std::string(key) + " must not be negative");
  out = static_cast<T>(value);
}

}  // namespace

void FaultConfig::Merge(const nlohmann::json& patch) {
  if (!patch.is_object()) throw std::invalid_argument("faults must be a JSON object");
  // The patch is applied to a copy that replaces *this only at the end, so a bad key halfway
  // through leaves the old settings whole.
  FaultConfig next = *this;
  TakeCount(patch, "latency_ms", next.latencyMs);
  TakeRate(patch, "error_rate", next.errorRate);
  TakeCount(patch, "error_next", next.errorNext);
  TakeRate(patch, "timeout_rate", next.timeoutRate);
  TakeCount(patch, "timeout_next", next.timeoutNext);
  TakeCount(patch, "timeout_ms", next.timeoutMs);
  TakeRate(patch, "drop_rate", next.dropRate);
  TakeCount(patch, "drop_next", next.dropNext);
  TakeRate(patch, "unparsable_rate", next.unparsableRate);
  TakeCount(patch, "unparsable_next", next.unparsableNext);
  TakeCount(patch, "unauthorized_next", next.unauthorizedNext);
  if (patch.contains("unauthorized_empty_body"))
    next.unauthorizedEmptyBody = patch.at("unauthorized_empty_body").get<bool>();
  if (patch.contains("path_prefix")) next.pathPrefix = patch.at("path_prefix").get<std::string>();
  TakeCount(patch, "bandwidth_bps", next.bandwidthBytesPerSecond);
  if (patch.contains("bandwidth_path_prefix"))
    next.bandwidthPathPrefix = patch.at("bandwidth_path_prefix").get<std::string>();
  *this = next;
}

// _idle is declared before _config and therefore initialised first, while `config` has not been
// moved from yet.
FaultInjector::FaultInjector(FaultConfig config, std::uint64_t seed)
    : _idle(Idle(config)), _config(std::move(config)), _random(seed) {}

// Looks only at settings that cause a fault by themselves. timeoutMs, the path prefixes and
// unauthorizedEmptyBody merely shape another fault, so they do not count.
bool FaultInjector::Idle(const FaultConfig& c) {
  return c.latencyMs == 0 && c.errorRate == 0 && c.errorNext == 0 && c.timeoutRate == 0 && c.timeoutNext == 0 &&
         c.dropRate == 0 && c.dropNext == 0 && c.unparsableRate == 0 && c.unparsableNext == 0 &&
         c.unauthorizedNext == 0 && c.bandwidthBytesPerSecond == 0;
}

FaultConfig FaultInjector::Config() const {
  std::lock_guard lock(_mutex);
  return _config;
}

void FaultInjector::SetConfig(FaultConfig config) {
  std::lock_guard lock(_mutex);
  _config = std::move(config);
  _idle = Idle(_config);
}

void FaultInjector::Merge(const nlohmann::json& patch) {
  std::lock_guard lock(_mutex);
  // If this throws, _config is unchanged and the old _idle still matches it.
  _config.Merge(patch);
  _idle = Idle(_config);
}

// The caller must hold _mutex, since both the counter and the generator change here. A pending
// counter wins over the rate and draws no random number. The draw lies in [0, 1), so rate 1 hits
// every time.
bool FaultInjector::Roll(double rate, int& next) {
  if (next > 0) {
    --next;
    return true;
  }
  return rate > 0 && std::uniform_real_distribution<double>(0, 1)(_random) < rate;
}

FaultDecision FaultInjector::Decide(const std::string& path, bool hasBearer) {
  FaultDecision d;
  if (_idle) return d;
  std::lock_guard lock(_mutex);
  // The bandwidth limit has a filter of its own, so that it can slow downloads while other
  // faults hit other paths.
  if (_config.bandwidthBytesPerSecond > 0 &&
      (_config.bandwidthPathPrefix.empty() || path.rfind(_config.bandwidthPathPrefix, 0) == 0))
    d.bandwidthBytesPerSecond = _config.bandwidthBytesPerSecond;
  // Requests outside the prefix leave before any counter is touched; they keep only the bandwidth
  // limit set above.
  if (!_config.pathPrefix.empty() && path.rfind(_config.pathPrefix, 0) != 0) return d;
  d.delayMs = _config.latencyMs;
  // One fault per request, the most disruptive first.
  if (Roll(_config.dropRate, _config.dropNext)) {
    d.drop = true;
  } else if (Roll(_config.timeoutRate, _config.timeoutNext)) {
    // Added to the latency: 200 ms of latency and a 30000 ms time-out give 30200.
    d.delayMs += _config.timeoutMs;
    d.held = true;
  } else if (Roll(_config.errorRate, _config.errorNext)) {
    d.error = true;
  } else if (hasBearer && path != "/oauth/token" && _config.unauthorizedNext > 0) {
    // The token grant is left out: a client may sign its refresh with the token it replaces.
    --_config.unauthorizedNext;
    d.unauthorized = true;
    d.unauthorizedEmptyBody = _config.unauthorizedEmptyBody;
  } else if (Roll(_config.unparsableRate, _config.unparsableNext)) {
    d.unparsable = true;
  }
  // Using up the last counter may leave nothing switched on. With errorNext = 1 alone, this
  // request takes it to 0 and later ones skip the lock again.
  _idle = Idle(_config);
  return d;
}

}  // namespace devserver
