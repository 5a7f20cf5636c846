#include "platform/engine/component_registry.h"

#include <map>
#include <memory>

namespace engine {

namespace {

// Type metadata, not process state: filled while the program starts (each type registers from
// its own file, before any engine exists) and read-only afterwards, so it outlives engines.
std::map<std::string, std::unique_ptr<ComponentType>, std::less<>>& Types() {
  static std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types;
  return types;
}

}  // namespace

const ComponentType* ComponentTypes::Find(std::string_view name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : it->second.get();
}

std::vector<std::string> ComponentTypes::names() {
  std::vector<std::string> out;
  for (auto& [name, type] : Types()) out.push_back(name);
  return out;
}

ComponentType& ComponentTypes::Add(std::string name) {
  if (name.empty() || Types().count(name))
    throw std::logic_error("component type registered twice or unnamed: " + name);
  auto type = std::make_unique<ComponentType>();
  type->name = name;
  ComponentType& out = *type;
  Types().emplace(std::move(name), std::move(type));
  return out;
}

namespace detail {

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

std::string JsonKindName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a bool";
    case nlohmann::json::value_t::string: return "a text";
    case nlohmann::json::value_t::array: return "a list";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::number_float: return "a number";
    default: return "an integer";
  }
}

int ResolveObject(const nlohmann::json& value, const FieldScope& scope) {
  if (!value.is_object() || !value.contains("ref") || value.size() != 1)
    throw FieldError("", "expected a reference {\"ref\": PATH}, found " + JsonKindName(value));
  const nlohmann::json& path = value.at("ref");
  if (!path.is_string()) throw FieldError("/ref", "expected an object path, found " + JsonKindName(path));
  const int object = scope.FindObject(path.get<std::string>());
  if (object < 0) throw FieldError("/ref", "no object at the path " + path.get<std::string>());
  return object;
}

namespace {

OperationArgument ReadArgument(const nlohmann::json& v, ArgumentKind kind) {
  const std::string expected = std::string("expected ") + KindName(kind) + ", found " + JsonKindName(v);
  switch (kind) {
    case ArgumentKind::Text:
      if (!v.is_string()) throw FieldError("/argument", expected);
      return v.get<std::string>();
    case ArgumentKind::Int:
      if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int>::min() ||
          v.get<int64_t>() > std::numeric_limits<int>::max())
        throw FieldError("/argument", expected);
      return static_cast<int>(v.get<int64_t>());
    case ArgumentKind::Float:
      if (!v.is_number()) throw FieldError("/argument", expected);
      return v.get<float>();
    case ArgumentKind::Bool:
      if (!v.is_boolean()) throw FieldError("/argument", expected);
      return v.get<bool>();
    case ArgumentKind::None: break;
  }
  throw FieldError("/argument", "the operation takes no argument");
}

std::string TextMember(const nlohmann::json& listener, const char* key) {
  if (!listener.contains(key)) throw FieldError("", std::string("a listener needs \"") + key + "\"");
  const nlohmann::json& v = listener.at(key);
  if (!v.is_string()) throw FieldError(std::string("/") + key, "expected a text, found " + JsonKindName(v));
  return v.get<std::string>();
}

}  // namespace

CheckedListener CheckListener(const nlohmann::json& value, const FieldScope& scope, ArgumentKind eventValue,
                              const std::type_info& eventValues) {
  if (!value.is_object()) throw FieldError("", "expected a listener object, found " + JsonKindName(value));
  for (auto& [key, v] : value.items())
    if (key != "target" && key != "component" && key != "operation" && key != "argument")
      throw FieldError("/" + key, "unknown listener member " + key);
  CheckedListener out;
  const std::string target = TextMember(value, "target");
  out.object = scope.FindObject(target);
  if (out.object < 0) throw FieldError("/target", "no object at the path " + target);
  const std::string typeName = TextMember(value, "component");
  const ComponentType* type = ComponentTypes::Find(typeName);
  if (!type) throw FieldError("/component", "unknown component type " + typeName);
  out.component = scope.FindComponent(out.object, [type](const ComponentType& t) { return &t == type; });
  if (out.component < 0) throw FieldError("/component", "the object at " + target + " has no " + typeName);
  const std::string operation = TextMember(value, "operation");
  // Overloads share a name: a receiver of exactly the event's values wins over the others.
  for (const OperationInfo& o : type->operations) {
    if (o.name != operation) continue;
    if (o.receives && *o.receives == eventValues && !value.contains("argument")) {
      out.operation = &o;
      break;
    }
    if (!out.operation) out.operation = &o;
  }
  if (!out.operation) throw FieldError("/operation", typeName + " has no operation " + operation);
  if (out.operation->receives) {
    if (value.contains("argument"))
      throw FieldError("/argument", typeName + "." + operation + " takes the event's own values, not an argument");
    if (*out.operation->receives != eventValues)
      throw FieldError("", typeName + "." + operation + " takes values of other types than the event gives");
    return out;
  }
  const ArgumentKind wanted = out.operation->parameter;
  if (value.contains("argument")) {
    out.argument = ReadArgument(value.at("argument"), wanted);
  } else if (wanted != ArgumentKind::None) {
    if (wanted != eventValue)
      throw FieldError("", typeName + "." + operation + " needs " + KindName(wanted) + " and the event gives " +
                               KindName(eventValue));
    out.passEventValue = true;
  }
  return out;
}

AnimationCurve ReadCurve(const nlohmann::json& v) {
  if (v.is_number()) return AnimationCurve::Constant(0, 1, v.get<float>());
  auto numbers = [](const nlohmann::json& list, size_t count, const char* name) {
    if (!list.is_array() || list.size() != count)
      throw FieldError(std::string("/") + name, "expected " + std::to_string(count) + " numbers");
    std::vector<float> out;
    for (size_t i = 0; i < count; ++i) {
      if (!list[i].is_number())
        throw FieldError(std::string("/") + name + "/" + std::to_string(i),
                         "expected a number, found " + JsonKindName(list[i]));
      out.push_back(list[i].get<float>());
    }
    return out;
  };
  if (v.is_object()) {
    if (v.size() != 1) throw FieldError("", "a curve object holds one of constant, linear or easeInOut");
    const std::string kind = v.begin().key();
    const nlohmann::json& args = v.begin().value();
    if (kind == "constant") {
      auto n = numbers(args, 3, "constant");
      return AnimationCurve::Constant(n[0], n[1], n[2]);
    }
    if (kind == "linear") {
      auto n = numbers(args, 4, "linear");
      return AnimationCurve::Linear(n[0], n[1], n[2], n[3]);
    }
    if (kind == "easeInOut") {
      auto n = numbers(args, 4, "easeInOut");
      return AnimationCurve::EaseInOut(n[0], n[1], n[2], n[3]);
    }
    throw FieldError("/" + kind, "unknown curve kind " + kind);
  }
  if (!v.is_array())
    throw FieldError("", "expected a curve (a number, a list of keys or a curve object), found " + JsonKindName(v));
  AnimationCurve curve;
  for (size_t i = 0; i < v.size(); ++i) {
    const std::string at = "/" + std::to_string(i);
    const auto& k = v[i];
    if (!k.is_object()) throw FieldError(at, "expected a key object, found " + JsonKindName(k));
    Keyframe key;
    for (auto& [name, value] : k.items()) {
      float* slot = name == "time"         ? &key.time
                    : name == "value"      ? &key.value
                    : name == "inTangent"  ? &key.inTangent
                    : name == "outTangent" ? &key.outTangent
                                           : nullptr;
      if (!slot) throw FieldError(at + "/" + name, "unknown key member " + name);
      if (!value.is_number()) throw FieldError(at + "/" + name, "expected a number, found " + JsonKindName(value));
      *slot = value.get<float>();
    }
    if (!k.contains("time") || !k.contains("value")) throw FieldError(at, "a key needs \"time\" and \"value\"");
    if (curve.AddKey(key) < 0) throw FieldError(at + "/time", "two keys at the same time");
  }
  return curve;
}

}  // namespace detail

}  // namespace engine
