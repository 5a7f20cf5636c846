/*
 * Holds the component types by name and turns the JSON of component fields into checked values:
 * object references, lists of floats, listeners and curves. Types enter through Add and are looked
 * up through Find. CheckListeners tries the quick ReadPlainListener on each item and falls back on
 * CheckListener, which reads the item again and words the error; both finish in ReadCall. Faults
 * are thrown as FieldError with a pointer relative to the value being read, and the outer readers
 * put their own step in front of it.
 */
#include "platform/engine/component_registry.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "runtime/json/dom_element.h"

namespace engine {

namespace {

// Type metadata, not process state: filled while the program starts (each type registers from
// its own file, before any engine exists) and read-only afterwards, so it outlives engines.
struct Registry {
  // Each type sits in its own allocation, so the pointers and references that Find and Add give
  // out stay valid while the map grows.
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName;  // in name order
  // The same types hashed by name, for content files that name one per component.
  std::unordered_map<std::string_view, const ComponentType*> index;
};

// Built on first use, so a type that registers during static initialization finds the registry
// ready, whatever order the files are initialized in.
Registry& Types() {
  static Registry types;
  return types;
}

}  // namespace

const ComponentType* ComponentTypes::Find(std::string_view name) {
  // A content file names few types, each many times: the last ones found are asked first.
  thread_local std::array<const ComponentType*, 4> recent{};
  // Each thread has its own four slots, filled in turn, so the fifth type found replaces the
  // first. Only hits are remembered: a name that was not found is looked up in the index again
  // next time.
  thread_local std::size_t next = 0;
  for (const ComponentType* type : recent)
    if (type && detail::SameName(type->name, name)) return type;
  auto& index = Types().index;
  auto it = index.find(name);
  if (it == index.end()) return nullptr;
  recent[next++ % recent.size()] = it->second;
  return it->second;
}

std::vector<std::string> ComponentTypes::names() {
  std::vector<std::string> out;
  for (auto& [name, type] : Types().byName) out.push_back(name);
  return out;
}

ComponentType& ComponentTypes::Add(std::string name) {
  Registry& types = Types();
  // Checked before anything is stored, so a refused name leaves both maps as they were.
  if (name.empty() || types.byName.count(name))
    throw std::logic_error("component type registered twice or unnamed: " + name);
  auto type = std::make_unique<ComponentType>();
  type->name = name;
  ComponentType& out = *type;
  types.byName.emplace(std::move(name), std::move(type));
  // The key is a view into the type's own name and not into the moved-from parameter. That name
  // must not change after this, or the index would no longer match it.
  types.index.emplace(std::string_view(out.name), &out);
  return out;
}

namespace detail {

// The words are phrased to follow "expected", "needs" or "gives" in an error message.
const char* KindName(ArgumentKind kind) {
  switch (kind) {
    case ArgumentKind::None: return "nothing";
    case ArgumentKind::Text: return "a text";
    case ArgumentKind::Int: return "an integer";
    case ArgumentKind::Float: return "a number";
    case ArgumentKind::Bool: return "a bool";
  }
  return "?";
}

std::string JsonKindName(const json::Element& value) {
  switch (value.kind()) {
    case json::ValueKind::Null: return "null";
    case json::ValueKind::Bool: return "a bool";
    case json::ValueKind::String: return "a text";
    case json::ValueKind::Array: return "a list";
    case json::ValueKind::Object: return "an object";
    case json::ValueKind::Number: break;
  }
  // Integers are named apart from other numbers so that an error can say an integer was expected
  // and a number found.
  return value.IsInteger() ? "an integer" : "a number";
}

int ResolveObject(const json::Element& value, const FieldScope& scope) {
  // A repeated "ref" counts once, its last value.
  std::optional<json::Element> path;
  bool other = false;
  value.ForEachMember([&](const json::Element::Member& member) {
    if (member.key == "ref")
      path = member.value;
    else
      other = true;
  });
  // A member beside "ref" is refused and not ignored, so a misspelt or misplaced key shows up as
  // an error.
  if (!path || other) throw FieldError("", "expected a reference {\"ref\": PATH}, found " + JsonKindName(value));
  if (!path->IsString()) throw FieldError("/ref", "expected an object path, found " + JsonKindName(*path));
  // The result is the scope's number for the object; a negative one means that nothing was found
  // at the path.
  const int object = scope.FindObject(path->GetString());
  if (object < 0) throw FieldError("/ref", "no object at the path " + std::string(path->GetString()));
  return object;
}

// Writes out[0] to out[count - 1], so the caller must provide room for count floats. If an item is
// not a number, those before it are already written and the pointer names its place: a text in
// third position gives "/2".
void ReadFloats(const json::Element& v, std::size_t count, float* out, const char* expected) {
  if (!v.IsArray() || v.size() != count)
    throw FieldError("", std::string("expected ") + expected + ", found " + JsonKindName(v));
  std::size_t i = 0;
  for (const json::Element& item : v.items()) {
    if (!item.IsNumber()) throw FieldError("/" + std::to_string(i), "expected a number, found " + JsonKindName(item));
    out[i++] = item.GetFloat();
  }
}

namespace {

CheckedArgument ReadArgument(const json::Element& v, ArgumentKind kind, const FieldScope& scope) {
  auto expected = [&] { return std::string("expected ") + KindName(kind) + ", found " + JsonKindName(v); };
  switch (kind) {
    case ArgumentKind::Text:
      if (!v.IsString()) throw FieldError("/argument", expected());
      return KeptText{scope.Keep(v.GetString())};
    case ArgumentKind::Int:
      // The range is tested before the cast below, so 2147483647 is taken and 2147483648 is an
      // error instead of a wrapped value.
      if (!v.IsInteger() || v.IsUnsigned() || v.GetInt64() < std::numeric_limits<int>::min() ||
          v.GetInt64() > std::numeric_limits<int>::max())
        throw FieldError("/argument", expected());
      return static_cast<int>(v.GetInt64());
    case ArgumentKind::Float:
      if (!v.IsNumber()) throw FieldError("/argument", expected());
      return v.GetFloat();
    case ArgumentKind::Bool:
      if (!v.IsBool()) throw FieldError("/argument", expected());
      return v.GetBool();
    case ArgumentKind::None: break;
  }
  // Reached when a listener writes an argument for an operation whose kind is None.
  throw FieldError("/argument", "the operation takes no argument");
}

// A listener's members, the last of each name as a parsed tree keeps it.
struct ListenerMembers {
  // An empty optional means the member was not written. A member written as null is present, so it
  // fails the check of its kind and is not reported as missing.
  std::optional<json::Element> target, component, operation, argument;
};

std::string_view TextMember(const std::optional<json::Element>& v, const char* key) {
  // A missing member has no place of its own, so the pointer stays at the listener; a member of
  // the wrong kind is pointed at directly.
  if (!v) throw FieldError("", std::string("a listener needs \"") + key + "\"");
  if (!v->IsString()) throw FieldError(std::string("/") + key, "expected a text, found " + JsonKindName(*v));
  return v->GetString();
}

}  // namespace

// Turns a checked argument into the one an operation is given; a text becomes a std::string of its
// own. The case numbers follow the order of the alternatives in CheckedArgument, so reordering
// that variant means changing them here too. Index 0, no argument, gives an empty result.
OperationArgument AppliedArgument(const CheckedArgument& argument) {
  switch (argument.index()) {
    case 1: return std::string(std::get<KeptText>(argument).text);
    case 2: return std::get<int>(argument);
    case 3: return std::get<float>(argument);
    case 4: return std::get<bool>(argument);
  }
  return {};
}

namespace {

// Overloads share a name: a receiver of exactly the event's values wins over the others.
const OperationInfo* ChooseOperation(const ComponentType& type, std::string_view operation,
                                     const std::type_info& eventValues, bool hasArgument) {
  // The first operation of the name is the fallback, while an exact receiver wins even when it is
  // listed later. With an operation taking an integer listed first and a receiver of the event's
  // values second, a listener without an argument gets the second, and one with "argument": 5 gets
  // the first. Null means that no operation has the name.
  const OperationInfo* chosen = nullptr;
  for (const OperationInfo& o : type.operations) {
    if (!SameName(o.name, operation)) continue;
    if (o.receives && *o.receives == eventValues && !hasArgument) return &o;
    if (!chosen) chosen = &o;
  }
  return chosen;
}

// What a listener passes, once its operation is known: the event's own values or a fixed argument.
void ReadCall(CheckedListener& out, std::string_view typeName, std::string_view operation,
              const std::optional<json::Element>& argument, const FieldScope& scope, ArgumentKind eventValue,
              const std::type_info& eventValues) {
  auto call = [&] { return std::string(typeName) + "." + std::string(operation); };
  if (out.operation->receives) {
    if (argument) throw FieldError("/argument", call() + " takes the event's own values, not an argument");
    // The types must be identical: a receiver of float does not accept an event that gives int.
    if (*out.operation->receives != eventValues)
      throw FieldError("", call() + " takes values of other types than the event gives");
    return;
  }
  const ArgumentKind wanted = out.operation->parameter;
  if (argument) {
    // A written argument goes first. Without one, an operation that wants a value takes the
    // event's, provided the kinds match, and an operation of kind None needs nothing.
    out.argument = ReadArgument(*argument, wanted, scope);
  } else if (wanted != ArgumentKind::None) {
    // An integer operation on an event that gives a bool ends here, with "needs an integer and the
    // event gives a bool".
    if (wanted != eventValue)
      throw FieldError("", call() + " needs " + KindName(wanted) + " and the event gives " + KindName(eventValue));
    out.passEventValue = true;
  }
}

// A fixed argument of the kind its operation takes, as ReadArgument keeps it; false for anything
// else, which ReadArgument refuses.
bool ReadPlainArgument(simdjson::dom::element v, ArgumentKind kind, const FieldScope& scope, CheckedListener& out) {
  using simdjson::dom::element_type;
  switch (kind) {
    case ArgumentKind::Text: {
      std::string_view text;
      // simdjson's get returns an error code that is nonzero on failure, so a true condition means
      // the value is not a text.
      if (v.get_string().get(text)) return false;
      out.argument = KeptText{scope.Keep(text)};
      return true;
    }
    case ArgumentKind::Int: {
      int64_t n = 0;
      // simdjson types an integer too large for int64 as UINT64, so it is turned down by its type;
      // the range test covers the rest before the cast to int.
      if (v.type() != element_type::INT64 || v.get_int64().get(n) || n < std::numeric_limits<int>::min() ||
          n > std::numeric_limits<int>::max())
        return false;
      out.argument = static_cast<int>(n);
      return true;
    }
    case ArgumentKind::Float:
      // Converted as json::Element::GetFloat does: an integer straight to float.
      switch (v.type()) {
        // The switch has already settled the type, so value_unsafe can skip the error check. Going
        // through double first could round a large integer twice.
        case element_type::INT64: out.argument = static_cast<float>(v.get_int64().value_unsafe()); return true;
        case element_type::UINT64: out.argument = static_cast<float>(v.get_uint64().value_unsafe()); return true;
        case element_type::DOUBLE: out.argument = static_cast<float>(v.get_double().value_unsafe()); return true;
        default: return false;
      }
    case ArgumentKind::Bool: {
      bool b = false;
      if (v.get_bool().get(b)) return false;
      out.argument = b;
      return true;
    }
    case ArgumentKind::None: break;
  }
  return false;
}

// A listener read straight from the parsed tree, as nearly every one is written: its three texts
// name an object, a component of it and one of its operations. Anything else, a fault included,
// answers false before anything is kept, and CheckListener reads it again to say what is wrong.
bool ReadPlainListener(simdjson::dom::element item, const FieldScope& scope, ArgumentKind eventValue,
                       const std::type_info& eventValues, CheckedListener& out) {
  simdjson::dom::object object;
  if (item.get_object().get(object)) return false;
  // The last of each name, as the tree keeps it.
  simdjson::dom::element target, component, operation, argument;
  // The flags tell a member that was written from one that was not, whatever its value; null
  // counts as written.
  bool hasTarget = false, hasComponent = false, hasOperation = false, hasArgument = false;
  for (simdjson::dom::key_value_pair member : object) {
    const std::string_view key = member.key;
    // N includes the literal's terminating zero: for "target" it is 7, and 6 bytes are compared.
    auto is = [&key]<std::size_t N>(const char(&name)[N]) {
      return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
    };
    if (is("target")) {
      target = member.value;
      hasTarget = true;
    } else if (is("component")) {
      component = member.value;
      hasComponent = true;
    } else if (is("operation")) {
      operation = member.value;
      hasOperation = true;
    } else if (is("argument")) {
      argument = member.value;
      hasArgument = true;
    } else {
      // An unknown member is left to CheckListener, which names it in its error.
      return false;
    }
  }
  std::string_view targetPath, typeName, operationName;
  if (!hasTarget || !hasComponent || !hasOperation || target.get_string().get(targetPath) ||
      component.get_string().get(typeName) || operation.get_string().get(operationName))
    return false;
  // From here a false answer may leave out partly filled. The caller must then replace the whole
  // listener, as CheckListeners does by assigning the result of CheckListener.
  out.object = scope.FindObject(targetPath);
  if (out.object < 0) return false;
  const ComponentType* type = ComponentTypes::Find(typeName);
  if (!type) return false;
  out.component = scope.FindComponentOf(out.object, *type);
  if (out.component < 0) return false;
  out.operation = ChooseOperation(*type, operationName, eventValues, hasArgument);
  if (!out.operation) return false;
  // A false here is not the final answer: ReadCall below reads the argument again and throws the
  // worded error. An argument given to a receiver of event values goes straight there and is
  // refused.
  if (hasArgument && !out.operation->receives && ReadPlainArgument(argument, out.operation->parameter, scope, out))
    return true;
  // From here on both readers agree, faults included.
  std::optional<json::Element> given;
  if (hasArgument) given = json::ElementAccess::Wrap(argument);
  // This may throw, so a caller has to expect a FieldError from the quick reader as well as a
  // false.
  ReadCall(out, typeName, operationName, given, scope, eventValue, eventValues);
  return true;
}

}  // namespace

// The checks run in the order target, component, operation, because each lookup needs the one
// before it. With several faults the first in that order is reported, but an unknown member comes
// before them all, as the members are gathered first.
CheckedListener CheckListener(const json::Element& value, const FieldScope& scope, ArgumentKind eventValue,
                              const std::type_info& eventValues) {
  if (!value.IsObject()) throw FieldError("", "expected a listener object, found " + JsonKindName(value));
  ListenerMembers m;
  value.ForEachMember([&](const json::Element::Member& member) {
    const std::string_view key = member.key;
    std::optional<json::Element>* slot = nullptr;
    // Compared as whole words of known length: the four names are read for every listener of a file.
    auto is = [&key]<std::size_t N>(const char(&name)[N]) {
      return key.size() == N - 1 && std::memcmp(key.data(), name, N - 1) == 0;
    };
    // The length picks the candidates, so at most two comparisons are made; "component" and
    // "operation" share the length 9.
    switch (key.size()) {
      case 6: slot = is("target") ? &m.target : nullptr; break;
      case 8: slot = is("argument") ? &m.argument : nullptr; break;
      case 9: slot = is("component") ? &m.component : is("operation") ? &m.operation : nullptr; break;
    }
    if (!slot) throw FieldError("/" + std::string(key), "unknown listener member " + std::string(key));
    *slot = member.value;
  });
  CheckedListener out;
  const std::string_view target = TextMember(m.target, "target");
  out.object = scope.FindObject(target);
  if (out.object < 0) throw FieldError("/target", "no object at the path " + std::string(target));
  const std::string_view typeName = TextMember(m.component, "component");
  const ComponentType* type = ComponentTypes::Find(typeName);
  if (!type) throw FieldError("/component", "unknown component type " + std::string(typeName));
  out.component = scope.FindComponentOf(out.object, *type);
  if (out.component < 0)
    throw FieldError("/component", "the object at " + std::string(target) + " has no " + std::string(typeName));
  const std::string_view operation = TextMember(m.operation, "operation");
  // Whether an argument was written is part of the choice, so the members must be complete before
  // this call.
  out.operation = ChooseOperation(*type, operation, eventValues, m.argument.has_value());
  if (!out.operation)
    throw FieldError("/operation", std::string(typeName) + " has no operation " + std::string(operation));
  ReadCall(out, typeName, operation, m.argument, scope, eventValue, eventValues);
  return out;
}

FieldValue CheckListeners(const json::Element& value, const FieldScope& scope, ArgumentKind eventValue,
                          const std::type_info& eventValues) {
  if (!value.IsArray()) throw FieldError("", "expected a list of listeners, found " + JsonKindName(value));
  // Read where they stay: the first in place, the others in a list behind it.
  CheckedListener first;
  std::vector<CheckedListener> listeners;
  std::size_t count = 0;
  for (simdjson::dom::element item : simdjson::dom::array(json::ElementAccess::Unwrap(value))) {
    // At the second item the first is copied into the list before the new slot is added, which
    // keeps the order of the file. For items a, b, c the list is empty after a, then holds a, b
    // and then a, b, c. The reference below is taken anew for each item because growing the list
    // can move its elements.
    if (count == 1) listeners.push_back(first);
    CheckedListener& listener = count == 0 ? first : listeners.emplace_back();
    try {
      if (!ReadPlainListener(item, scope, eventValue, eventValues, listener))
        listener = CheckListener(json::ElementAccess::Wrap(item), scope, eventValue, eventValues);
    } catch (FieldError& e) {
      // Puts the item's place in front: a fault at "/target" in the third listener becomes
      // "/2/target". The exception is caught by reference, so the rethrow carries the change.
      e.pointer = "/" + std::to_string(count) + e.pointer;
      throw;
    }
    ++count;
  }
  // A single listener is stored bare, and any other count, zero included, as a vector. Code that
  // reads this value has to handle both shapes.
  if (count == 1) return FieldValue::Of(first);
  return FieldValue::Of(std::move(listeners));
}

AnimationCurve ReadCurve(const json::Element& v) {
  if (v.IsNumber()) return AnimationCurve::Constant(0, 1, v.GetFloat());
  auto numbers = [](const json::Element& list, std::size_t count, std::string_view name, float* out) {
    try {
      ReadFloats(list, count, out, "");
    } catch (FieldError& e) {
      // An empty pointer means the list as a whole is wrong, so the message is worded anew here,
      // which is why ReadFloats is passed an empty description. A fault in one item keeps its
      // message and gets the shape's name in front, as in "/linear/2".
      if (e.pointer.empty())
        throw FieldError("/" + std::string(name), "expected " + std::to_string(count) + " numbers");
      throw FieldError("/" + std::string(name) + e.pointer, e.what());
    }
  };
  if (v.IsObject()) {
    // A repeated key counts once, its last value.
    std::string_view kind;
    std::optional<json::Element> args;
    for (const json::Element::Member& member : v.members()) {
      // Repeating the same key only replaces its value, while a second, different key is an error.
      if (args && member.key != kind) throw FieldError("", "a curve object holds one of constant, linear or easeInOut");
      kind = member.key;
      args = member.value;
    }
    if (!args) throw FieldError("", "a curve object holds one of constant, linear or easeInOut");
    // Sized for the longest argument list; "constant" fills and uses only the first three.
    float n[4];
    if (kind == "constant") {
      numbers(*args, 3, kind, n);
      return AnimationCurve::Constant(n[0], n[1], n[2]);
    }
    if (kind == "linear") {
      numbers(*args, 4, kind, n);
      return AnimationCurve::Linear(n[0], n[1], n[2], n[3]);
    }
    if (kind == "easeInOut") {
      numbers(*args, 4, kind, n);
      return AnimationCurve::EaseInOut(n[0], n[1], n[2], n[3]);
    }
    throw FieldError("/" + std::string(kind), "unknown curve kind " + std::string(kind));
  }
  if (!v.IsArray())
    throw FieldError("", "expected a curve (a number, a list of keys or a curve object), found " + JsonKindName(v));
  // An empty list is accepted and returns the curve with no key added.
  AnimationCurve curve;
  std::size_t i = 0;
  for (const json::Element& k : v.items()) {
    const std::string at = "/" + std::to_string(i++);
    if (!k.IsObject()) throw FieldError(at, "expected a key object, found " + JsonKindName(k));
    Keyframe key;
    bool hasTime = false, hasValue = false;
    for (const json::Element::Member& member : k.members()) {
      const std::string_view name = member.key;
      // Points at the field the member fills, or is null for an unknown name. Tangents may be left
      // out and then keep the value Keyframe starts with.
      float* slot = name == "time"         ? &key.time
                    : name == "value"      ? &key.value
                    : name == "inTangent"  ? &key.inTangent
                    : name == "outTangent" ? &key.outTangent
                                           : nullptr;
      if (!slot) throw FieldError(at + "/" + std::string(name), "unknown key member " + std::string(name));
      if (!member.value.IsNumber())
        throw FieldError(at + "/" + std::string(name), "expected a number, found " + JsonKindName(member.value));
      *slot = member.value.GetFloat();
      // The slot's address shows which field was read, and |= keeps an earlier true when later
      // members follow.
      hasTime |= slot == &key.time;
      hasValue |= slot == &key.value;
    }
    if (!hasTime || !hasValue) throw FieldError(at, "a key needs \"time\" and \"value\"");
    // A negative result means the curve did not take the key, which is reported at the key's time.
    if (curve.AddKey(key) < 0) throw FieldError(at + "/time", "two keys at the same time");
  }
  return curve;
}

}  // namespace detail

}  // namespace engine
