/*
 * Implements the container side of json::Element by handing each call to simdjson's DOM. Every
 * operation rebuilds the simdjson object from the bytes held in the element or iterator, uses it,
 * and wraps the results as Elements again. Calls on an element of the wrong kind give an empty
 * result instead of an error.
 */
#include "runtime/json/dom_element.h"

#include <limits>

#include "platform/json/element.h"

namespace json {

namespace dom = simdjson::dom;

namespace {

// Call this only after checking that the kind is Array or Object, since scalars hold their value
// where the reference would be.
dom::element Dom(const Element& e) { return ElementAccess::Unwrap(e); }

}  // namespace

std::size_t Element::size() const {
  if (_kind == ValueKind::Array) return dom::array(Dom(*this)).size();
  if (_kind == ValueKind::Object) return dom::object(Dom(*this)).size();
  return 0;
}

Element::ArrayRange Element::items() const {
  if (_kind != ValueKind::Array) return {};
  return ElementAccess::Items(dom::array(Dom(*this)));
}

Element::ObjectRange Element::members() const {
  if (_kind != ValueKind::Object) return {};
  return ElementAccess::Members(dom::object(Dom(*this)));
}

// Scans to the end without stopping at a match, so the last duplicate wins: in {"a":1,"a":2},
// Find("a") gives 2. The cost grows with the number of members.
std::optional<Element> Element::Find(std::string_view key) const {
  if (_kind != ValueKind::Object) return std::nullopt;
  std::optional<Element> found;
  for (dom::key_value_pair member : dom::object(Dom(*this)))
    if (member.key == key) found = ElementAccess::Wrap(member.value);
  return found;
}

void Element::ForEachMember(FunctionRef<void(const Member&)> visit) const {
  if (_kind != ValueKind::Object) return;
  for (dom::key_value_pair member : dom::object(Dom(*this)))
    visit(Member{member.key, ElementAccess::Wrap(member.value)});
}

void Element::ForEachItem(FunctionRef<void(const Element&)> visit) const {
  if (_kind != ValueKind::Array) return;
  for (dom::element item : dom::array(Dom(*this))) visit(ElementAccess::Wrap(item));
}

Element Element::ArrayRange::iterator::operator*() const {
  return ElementAccess::Wrap(*ElementAccess::Load<dom::array::iterator>(*this));
}

// The stored bytes are a copy of the simdjson iterator, so the advanced copy must be written back
// or the loop would never move on.
Element::ArrayRange::iterator& Element::ArrayRange::iterator::operator++() {
  auto it = ElementAccess::Load<dom::array::iterator>(*this);
  ++it;
  ElementAccess::Store(*this, it);
  return *this;
}

bool Element::ArrayRange::iterator::operator==(const iterator& other) const {
  return ElementAccess::Load<dom::array::iterator>(*this) == ElementAccess::Load<dom::array::iterator>(other);
}

// Key and value come from the same loaded iterator, so they belong to one member.
Element::Member Element::ObjectRange::iterator::operator*() const {
  const auto it = ElementAccess::Load<dom::object::iterator>(*this);
  return Member{it.key(), ElementAccess::Wrap(it.value())};
}

Element::ObjectRange::iterator& Element::ObjectRange::iterator::operator++() {
  auto it = ElementAccess::Load<dom::object::iterator>(*this);
  ++it;
  ElementAccess::Store(*this, it);
  return *this;
}

bool Element::ObjectRange::iterator::operator==(const iterator& other) const {
  return ElementAccess::Load<dom::object::iterator>(*this) == ElementAccess::Load<dom::object::iterator>(other);
}

}  // namespace json
