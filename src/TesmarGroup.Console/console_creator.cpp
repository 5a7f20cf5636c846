/*
 * Holds one console object in the process state: the first Initialize makes it from the template,
 * a later one switches it back on, and DisableConsole hides it without destroying it.
 */
#include "TesmarGroup.Console/console_creator.h"

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/engine/process_state.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace TesmarGroup::Console {

namespace {
struct Created {
  engine::Handle<engine::GameObject> console;
};
Created& State() { return engine::ProcessState::Of<Created>(); }
}  // namespace

engine::GameObject* ConsoleCreator::Instance() { return State().console.Get(); }

void ConsoleCreator::Initialize() {
  if (engine::GameObject* console = Instance()) {
    console->SetActive(true);
    return;
  }
  engine::TemplatePtr console = engine::Resources::Load(TemplatePath);
  // Without a template the handle stays empty, so the next call tries again.
  if (!console) return;
  engine::GameObject* instance = console->Instantiate();
  engine::DontDestroyOnLoad(instance);
  // Stored so that the next Initialize takes the early return instead of making a second console.
  State().console = engine::Handle<engine::GameObject>(instance);
  const std::string& version = engine::Application::version();
  engine::Debug::Log("ConsoleCreated " + version + "v_" + "companion" + "_" + version + "_" + "desktop");
}

void ConsoleCreator::DisableConsole() {
  if (engine::GameObject* console = Instance()) console->SetActive(false);
}

}  // namespace TesmarGroup::Console
