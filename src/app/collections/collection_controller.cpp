/*
 * Copies the chosen collection's name into the title on enabling, so the name must be set before;
 * a later change shows at the next enabling.
 */
#include "app/collections/collection_controller.h"

#include "platform/engine/component_registry.h"

void CollectionController::OnEnable() {
  if (nameOfCollectionTxt) nameOfCollectionTxt->text = NameOfCollection;
}

namespace {
const engine::ComponentType& kCollectionController =
    engine::RegisterComponent<CollectionController>("CollectionController")
        .Field("nameOfCollectionTxt", &CollectionController::nameOfCollectionTxt);
}  // namespace
