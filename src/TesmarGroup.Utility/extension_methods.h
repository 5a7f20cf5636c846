#pragma once
// Extension operations on texts, sequences, lists, textures and components, and timing
// helpers that run as frame-stepped routines of the component they are given.
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/ui_controls.h"

class ExtensionMethods {
 public:
  static bool IsNullOrEmpty(const std::string* s) { return !s || s->empty(); }
  static bool IsNullOrEmpty(std::string_view s) { return s.empty(); }

  // Every character a decimal digit (of any script) or '.'; the empty text is numeric.
  // A text that is not valid UTF-8 is not.
  static bool IsNumeric(std::string_view s);

  template <class T>
  static bool Exist(const T* obj) {
    return obj != nullptr;
  }
  template <class T>
  static bool Exist(const engine::Handle<T>& obj) {
    return static_cast<bool>(obj);
  }
  template <class T>
  static bool Exist(const std::shared_ptr<T>& obj) {
    return static_cast<bool>(obj);
  }

  template <class Sequence, class Action>
  requires std::invocable<Action&, decltype(*std::begin(std::declval<Sequence&>()))>
  static Sequence& ForEach(Sequence& sequence, Action action) {
    for (auto& item : sequence) action(item);
    return sequence;
  }
  template <class Sequence, class Action>
  requires std::invocable<Action&, decltype(*std::begin(std::declval<Sequence&>())), int>
  static Sequence& ForEach(Sequence& sequence, Action action) {
    int index = 0;
    for (auto& item : sequence) action(item, index++);
    return sequence;
  }

  // Fisher-Yates from the last position down; returns the list it was given.
  template <class List>
  static List& Shuffle(List& list) {
    auto& random = Generator();
    auto n = static_cast<size_t>(std::size(list));
    while (n > 1) {
      std::uniform_int_distribution<size_t> pick(0, n - 1);
      size_t k = pick(random);
      --n;
      using std::swap;
      swap(list[k], list[n]);
    }
    return list;
  }

  template <class Sequence>
  static auto& RandomElement(Sequence& sequence) {
    const auto count = static_cast<size_t>(std::distance(std::begin(sequence), std::end(sequence)));
    if (count == 0) throw std::out_of_range("RandomElement of an empty sequence");
    std::uniform_int_distribution<size_t> pick(0, count - 1);
    auto it = std::begin(sequence);
    std::advance(it, pick(Generator()));
    return *it;
  }

  // A number between the two components, both ends included.
  static float Random(engine::Vector2 range);

  template <class T, class Action>
  static std::function<void()> PartialApply(Action action, T value) {
    return [action = std::move(action), value = std::move(value)]() mutable { action(value); };
  }

  template <class T>
  static T* GetOrAddComponent(engine::Component* component) {
    if (!component || !component->gameObject())
      throw std::invalid_argument("GetOrAddComponent needs a component on an object");
    return component->gameObject()->GetOrAddComponent<T>();
  }

  // A sprite over the whole texture, pivot at the centre.
  static engine::SpritePtr ToSprite(const engine::TexturePtr& texture);
  // A new H x W texture turned by 90 degrees.
  static engine::TexturePtr RotateTexture(const engine::TexturePtr& texture, bool clockwise);

  static engine::Coroutine WaitAndExecute(engine::Component* component, float seconds, std::function<void()> action);
  // Every `seconds`, for ever; the first call after one period.
  static engine::Coroutine ExecuteCicle(engine::Component* component, float seconds, std::function<void()> action);
  static void WaitEndOfFrameAndExecute(engine::Component* component, std::function<void()> action);
  // Polls `condition` every `seconds` while it holds, then calls `action` once; an
  // already-false condition calls it at once.
  static void WaitWhileAndExecute(engine::Component* component, std::function<bool()> condition, float seconds,
                                  std::function<void()> action);
  static void WaitWhileAndExecute(engine::Component* component, std::function<bool()> condition,
                                  std::function<void()> action) {
    WaitWhileAndExecute(component, std::move(condition), 0.01f, std::move(action));
  }

 private:
  static std::mt19937& Generator();
};

namespace TesmarGroup::Utiles {

// The application's copy: the same operations, without the three library-only ones.
class ExtensionMethods : private ::ExtensionMethods {
 public:
  using ::ExtensionMethods::ExecuteCicle;
  using ::ExtensionMethods::Exist;
  using ::ExtensionMethods::GetOrAddComponent;
  using ::ExtensionMethods::IsNumeric;
  using ::ExtensionMethods::PartialApply;
  using ::ExtensionMethods::Random;
  using ::ExtensionMethods::RandomElement;
  using ::ExtensionMethods::Shuffle;
  using ::ExtensionMethods::ToSprite;
  using ::ExtensionMethods::WaitAndExecute;
  using ::ExtensionMethods::WaitEndOfFrameAndExecute;
  using ::ExtensionMethods::WaitWhileAndExecute;

  template <class Sequence, class Action>
  requires std::invocable<Action&, decltype(*std::begin(std::declval<Sequence&>()))>
  static Sequence& ForEach(Sequence& sequence, Action action) {
    return ::ExtensionMethods::ForEach(sequence, std::move(action));
  }
};

}  // namespace TesmarGroup::Utiles
