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

CheckedListener CheckListener(const nlohmann::json& value, const FieldScope& scope, ArgumentKind eventValue) {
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
  out.operation = type->FindOperation(operation);
  if (!out.operation) throw FieldError("/operation", typeName + " has no operation " + operation);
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

}  // namespace detail

}  // namespace engine
