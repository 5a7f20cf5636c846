#pragma once
// The base of one element of a list view: filled from one record, removed, shown or hidden.
// Records are shared: two elements showing the same record share its loaded pictures.
#include <memory>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

template <class TData>
class UIElement : public engine::Component {
 public:
  using Data = TData;

  virtual void Initialize(std::shared_ptr<TData> data) = 0;
  virtual void DeleteElement() = 0;
  virtual void SetVisible(bool visible) { gameObject()->SetActive(visible); }
};
