#pragma once
// What the spawners create: obstacles, collectables and boosters, each on an element template.
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/physics2d.h"

namespace TesmarGroup::Runner {

class GameElement : public engine::Component {
 public:
  virtual void Disable() = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;

 protected:
  // The body on the same object, looked up again once the cached one is gone.
  engine::Rigidbody2D* Rigidbody();

 private:
  engine::Handle<engine::Rigidbody2D> _rigidbody;
};

// Disable destroys the element; pausing switches its body's simulation off.
class Obstacle : public GameElement {
 public:
  void Disable() override;
  void Pause() override;
  void Resume() override;
};

class Collectable : public GameElement {
 public:
  void Disable() override;
  void Pause() override;
  void Resume() override;
};

class SimpleCollectable : public Collectable {};
class Booster : public Collectable {};

}  // namespace TesmarGroup::Runner
