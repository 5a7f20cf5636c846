/*
 * Keeps a table of simulated pictures and a list of handles to image targets, and matches the two
 * by image name in Update. Found, Move and Lost only edit the table; a target notices at the next
 * Update, which copies the pose and raises an event when the tracked state flips. The constructor
 * hooks Update into the world's pump and the destructor unhooks it, so the world must outlive this
 * object.
 */
#include "runtime/devices/simulated_image_tracking.h"

#include <algorithm>
#include <exception>

#include "platform/engine/debug.h"
#include "runtime/core/world.h"

namespace runtime {

namespace {
void Raise(const engine::Event<>& event, const char* what) {
  try {
    event.Invoke();
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("Image target ") + what + " handler failed: " + e.what());
  }
}
}  // namespace

SimulatedImageTracking::SimulatedImageTracking(engine::World& world) : _world(&world) {
  _pump = world.AddPump([this] { Update(); });
}

SimulatedImageTracking::~SimulatedImageTracking() {
  tracking::ImageTracking::Reset(this);
  _world->RemovePump(_pump);
}

void SimulatedImageTracking::Found(const std::string& imageName, const tracking::Pose& pose) {
  _pictures[imageName] = Picture{true, pose};
}

void SimulatedImageTracking::Move(const std::string& imageName, const tracking::Pose& pose) {
  // A name not in the table yet gets an entry that is unseen, so the pose waits there without
  // making a target tracked.
  _pictures[imageName].pose = pose;
}

void SimulatedImageTracking::Lost(const std::string& imageName) { _pictures[imageName].seen = false; }

bool SimulatedImageTracking::IsSeen(const std::string& imageName) const {
  auto it = _pictures.find(imageName);
  return it != _pictures.end() && it->second.seen;
}

int SimulatedImageTracking::targetCount() const {
  return static_cast<int>(
      std::count_if(_targets.begin(), _targets.end(), [](auto& h) { return static_cast<bool>(h); }));
}

void SimulatedImageTracking::Register(tracking::ImageTargetBehaviour* target) {
  if (!target) return;
  for (auto& h : _targets)
    if (h == target) return;
  _targets.emplace_back(target);
}

void SimulatedImageTracking::Unregister(tracking::ImageTargetBehaviour* target) {
  // Entries whose target is already gone are dropped along the way.
  std::erase_if(_targets, [target](auto& h) { return !h || h == target; });
}

void SimulatedImageTracking::Update() {
  std::erase_if(_targets, [](auto& h) { return !h; });
  const auto targets = _targets;  // handlers may add or destroy targets
  for (auto& handle : targets) {
    tracking::ImageTargetBehaviour* t = handle.Get();
    if (!t || !t->gameObject()) continue;
    const bool active = t->isActiveAndEnabled();
    auto it = _pictures.find(t->imageName);
    // An inactive target counts as not seen, so disabling a tracked one makes it hear lost even
    // while its picture stays in view.
    const bool seen = active && !t->imageName.empty() && it != _pictures.end() && it->second.seen;
    if (seen) {
      const tracking::Pose& pose = it->second.pose;
      tracking::TrackingAccess::SetPose(*t, pose);
      t->gameObject()->SetPosition(pose.position);
      t->rotation = pose.rotation;
    }
    if (seen == t->isTracked()) continue;
    // Set before the event, so that a handler reading isTracked gets the new state.
    tracking::TrackingAccess::SetTracked(*t, seen);
    Raise(seen ? t->OnTargetFound : t->OnTargetLost, seen ? "found" : "lost");
  }
}

}  // namespace runtime
