#pragma once
// The cached lazy load of one picture by URL: one request however many callers ask while it
// runs, from the cached file when the URL is cached under version 0, the bytes cached once they
// decoded; callers get the sprite, or nothing after a failure. A holder discarded while its
// request runs is never touched by it again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/task.h"
#include "platform/engine/ui_controls.h"

class CachedSpriteLoad {
 public:
  using Callback = std::function<void(engine::SpritePtr)>;
  using Progressor = std::function<void(float)>;

  CachedSpriteLoad() = default;
  ~CachedSpriteLoad() { *_alive = false; }
  CachedSpriteLoad(const CachedSpriteLoad&) = delete;
  CachedSpriteLoad& operator=(const CachedSpriteLoad&) = delete;

  const engine::SpritePtr& sprite() const { return _sprite; }
  bool IsLoading() const { return !_waiting.empty(); }

  // At once when the sprite is here or `url` is empty; else once the load ends. `progressor`
  // gets the download's progress every frame while it runs.
  void Load(const std::string& url, Callback callback, Progressor progressor = {});

 private:
  static engine::Task<void> Run(CachedSpriteLoad* self, std::shared_ptr<bool> alive, std::string url);
  void Deliver();

  engine::SpritePtr _sprite;
  std::vector<Callback> _waiting;
  std::vector<Progressor> _progressors;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
