#pragma once
// Keep the field's geometry whatever the screen's aspect ratio.
#include "platform/engine/camera.h"
#include "platform/engine/component.h"
#include "platform/engine/geometry.h"

namespace TesmarGroup::Runner {

// Shows the parent's origin at `pivot` (viewport fractions) of the screen.
class CameraPivot : public engine::Component {
 public:
  engine::Vector2 pivot{0.5f, 0.5f};
  void LateUpdate() override;
};

class CameraScaler : public engine::Component {
 public:
  float widthOrHeight = 0;  // 0 keeps the reference width, 1 the reference height
  engine::Vector2 referenceResolution{1080, 1920};
  float referenceSize = 5;
  float referenceFov = 60;

  void Update() override;
  static float OrthographicSize(float aspect, engine::Vector2 referenceResolution, float referenceSize,
                                float widthOrHeight);
  static float FieldOfView(float aspect, engine::Vector2 referenceResolution, float referenceFov, float widthOrHeight);
};

}  // namespace TesmarGroup::Runner
