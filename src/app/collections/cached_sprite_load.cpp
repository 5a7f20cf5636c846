/*
 * Loads one picture and shares the result among the callers that ask meanwhile. Load queues the
 * callback and starts Run if none is running; Run fetches, decodes and caches, then Deliver
 * empties the queue and calls everyone. The queue doubles as the running flag, since IsLoading
 * tests whether it is empty. After a failure _sprite stays null, so a later Load tries again.
 */
#include "app/collections/cached_sprite_load.h"

#include <exception>
#include <utility>

#include "TesmarGroup.Cache/custom_cache.h"
#include "TesmarGroup.Cache/online_sprite_resource.h"
#include "platform/engine/debug.h"
#include "platform/web.h"

void CachedSpriteLoad::Load(const std::string& url, Callback callback, Progressor progressor) {
  // Read before the callback is queued: the push itself makes IsLoading true, and no request would
  // ever start.
  const bool running = IsLoading();
  if (callback) _waiting.push_back(std::move(callback));
  if (progressor) _progressors.push_back(std::move(progressor));
  if (running) return;
  // A progressor passed in this case is dropped by Deliver without being called.
  if (_sprite || url.empty()) {
    Deliver();
    return;
  }
  if (_waiting.empty()) _waiting.push_back([](engine::SpritePtr) {});  // marks the running load
  Run(this, _alive, url).Forget("picture " + url);
}

engine::Task<void> CachedSpriteLoad::Run(CachedSpriteLoad* self, std::shared_ptr<bool> alive, std::string url) {
  const bool cached = CustomCache::IsCached(url, 0);
  engine::WebRequest request = engine::WebRequest::GetTexture(cached ? CustomCache::TryGetUrlToCache(url) : url);
  auto operation = request.SendWebRequest();
  while (!operation.isDone()) {
    for (auto& progressor : self->_progressors) progressor(request.downloadProgress());
    co_await engine::NextFrame();
    // The destructor clears the flag, and the routine's own share keeps it readable afterwards.
    // The test must follow the wait directly, before self is used again.
    if (!*alive) co_return;
  }
  if (request.error().empty()) {
    try {
      const auto* handler = request.downloadHandler();
      if (handler && handler->texture()) {
        self->_sprite = OnlineSpriteResource::NamedSprite(handler->texture(), OnlineSpriteResource::PictureName(url));
        // Bytes that came from the cached file are there already.
        if (!cached) CustomCache::SaveInCache(handler->data(), url, 0);
      } else {
        engine::Debug::LogError("The picture " + url + " does not decode");
      }
    } catch (const std::exception& e) { engine::Debug::LogError("Error loading " + url + ": " + e.what()); }
  } else {
    engine::Debug::LogError("Error loading " + url + ": " + request.error());
  }
  // Reached after success and failure alike; without it the queue would stay filled and later
  // calls would wait for good.
  self->Deliver();
}

void CachedSpriteLoad::Deliver() {
  // A callback may ask again or drop the record: copies go out.
  auto waiting = std::exchange(_waiting, {});
  _progressors.clear();
  engine::SpritePtr sprite = _sprite;
  for (auto& callback : waiting) callback(sprite);
}
