#include "runtime/json/dom_element.h"

#include <limits>

#include "platform/json/element.h"

namespace json {

namespace dom = simdjson::dom;

namespace {

dom::element Dom(const Element& e) { return ElementAccess::Unwrap(e); }

}  // namespace

ValueKind Element::kind() const {
  switch (Dom(*this).type()) {
    case dom::element_type::ARRAY: return ValueKind::Array;
    case dom::element_type::OBJECT: return ValueKind::Object;
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE: return ValueKind::Number;
    case dom::element_type::STRING: return ValueKind::String;
    case dom::element_type::BOOL: return ValueKind::Bool;
    case dom::element_type::NULL_VALUE: break;
  }
  return ValueKind::Null;
}

bool Element::IsInteger() const {
  const auto type = Dom(*this).type();
  return type == dom::element_type::INT64 || type == dom::element_type::UINT64;
}

bool Element::IsUnsigned() const { return Dom(*this).type() == dom::element_type::UINT64; }

bool Element::GetBool() const { return Dom(*this).get_bool().value_unsafe(); }

std::int64_t Element::GetInt64() const {
  const dom::element e = Dom(*this);
  if (e.type() == dom::element_type::UINT64) return static_cast<std::int64_t>(e.get_uint64().value_unsafe());
  return e.get_int64().value_unsafe();
}

std::uint64_t Element::GetUInt64() const {
  const dom::element e = Dom(*this);
  if (e.type() == dom::element_type::INT64) return static_cast<std::uint64_t>(e.get_int64().value_unsafe());
  return e.get_uint64().value_unsafe();
}

double Element::GetDouble() const { return Dom(*this).get_double().value_unsafe(); }

float Element::GetFloat() const {
  const dom::element e = Dom(*this);
  switch (e.type()) {
    case dom::element_type::INT64: return static_cast<float>(e.get_int64().value_unsafe());
    case dom::element_type::UINT64: return static_cast<float>(e.get_uint64().value_unsafe());
    default: return static_cast<float>(e.get_double().value_unsafe());
  }
}

std::string_view Element::GetString() const { return Dom(*this).get_string().value_unsafe(); }

std::size_t Element::size() const {
  const dom::element e = Dom(*this);
  if (e.type() == dom::element_type::ARRAY) return dom::array(e).size();
  if (e.type() == dom::element_type::OBJECT) return dom::object(e).size();
  return 0;
}

Element::ArrayRange Element::items() const {
  const dom::element e = Dom(*this);
  if (e.type() != dom::element_type::ARRAY) return {};
  return ElementAccess::Items(dom::array(e));
}

Element::ObjectRange Element::members() const {
  const dom::element e = Dom(*this);
  if (e.type() != dom::element_type::OBJECT) return {};
  return ElementAccess::Members(dom::object(e));
}

std::optional<Element> Element::Find(std::string_view key) const {
  const dom::element e = Dom(*this);
  if (e.type() != dom::element_type::OBJECT) return std::nullopt;
  std::optional<Element> found;
  for (dom::key_value_pair member : dom::object(e))
    if (member.key == key) found = ElementAccess::Wrap(member.value);
  return found;
}

Element Element::ArrayRange::iterator::operator*() const {
  return ElementAccess::Wrap(*ElementAccess::Load<dom::array::iterator>(*this));
}

Element::ArrayRange::iterator& Element::ArrayRange::iterator::operator++() {
  auto it = ElementAccess::Load<dom::array::iterator>(*this);
  ++it;
  ElementAccess::Store(*this, it);
  return *this;
}

bool Element::ArrayRange::iterator::operator==(const iterator& other) const {
  return ElementAccess::Load<dom::array::iterator>(*this) == ElementAccess::Load<dom::array::iterator>(other);
}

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
