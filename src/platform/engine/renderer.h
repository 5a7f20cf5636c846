#pragma once
// Something drawn with a material; a material carries named float properties of its shader.
#include <map>
#include <memory>
#include <string>

#include "platform/engine/component.h"

namespace engine {

class Material {
 public:
  explicit Material(std::string name = {}) : _name(std::move(name)) {}
  const std::string& name() const { return _name; }
  // A property exists once the shader declares it (here: once set or declared).
  void DeclareFloat(const std::string& property, float initial = 0) { _floats.emplace(property, initial); }
  bool HasProperty(const std::string& property) const { return _floats.count(property) > 0; }
  float GetFloat(const std::string& property) const {  // 0 for a missing property
    auto it = _floats.find(property);
    return it == _floats.end() ? 0.0f : it->second;
  }
  void SetFloat(const std::string& property, float value) { _floats[property] = value; }
  const std::map<std::string, float>& floats() const { return _floats; }

 private:
  std::string _name;
  std::map<std::string, float> _floats;
};

using MaterialPtr = std::shared_ptr<Material>;

class Renderer : public Component {
 public:
  MaterialPtr material;  // may be empty
};

}  // namespace engine
