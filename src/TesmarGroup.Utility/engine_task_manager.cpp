/*
 * Runs the queued actions of two separate dispatchers once per Update, passing a failing action's
 * exception to the log. Here they differ in the text logged: DescribeError for the global class,
 * ErrorMessage for the one in Utiles.
 */
#include "TesmarGroup.Utility/engine_task_manager.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

void EngineTaskManager::Update() {
  _tasks.Drain([](std::exception_ptr e) { engine::Debug::LogError(TesmarGroup::Utility::DescribeError(e)); });
}

namespace TesmarGroup::Utiles {

void EngineTaskManager::Update() {
  _tasks.Drain([](std::exception_ptr e) { engine::Debug::LogError(Utility::ErrorMessage(e)); });
}

}  // namespace TesmarGroup::Utiles

namespace {

const engine::ComponentType& kEngineTaskManager = engine::RegisterComponent<EngineTaskManager>("EngineTaskManager");
const engine::ComponentType& kUtilesEngineTaskManager =
    engine::RegisterComponent<TesmarGroup::Utiles::EngineTaskManager>("TesmarGroup.Utiles.EngineTaskManager");

}  // namespace
