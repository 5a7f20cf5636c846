// The design-time fields and operations content may name, for the states and services.
#include "TesmarGroup.StateMachine/application_state_manager.h"
#include "TesmarGroup.StateMachine/autostarter.h"
#include "TesmarGroup.StateMachine/object_setup_state.h"
#include "TesmarGroup.StateMachine/rotate_service.h"
#include "TesmarGroup.StateMachine/touch_inspector.h"
#include "platform/engine/component_registry.h"

namespace {

using engine::RegisterComponent;
using namespace TesmarGroup::StateMachine;

// These references exist for their initializers: registration runs during static initialization,
// before content can ask for a type by name. The name strings are the link to content, so they
// must stay the same even if a C++ class is renamed.
const engine::ComponentType& kManager = RegisterComponent<ApplicationStateManager>("ApplicationStateManager")
                                            .Field("OnStart", &ApplicationStateManager::OnStart);
// Both events are exposed so that content can attach reactions to entering and leaving without a
// new state class.
const engine::ComponentType& kBaseState = RegisterComponent<BaseState>("TesmarGroup.StateMachine.BaseState")
                                              .Field("onGoingInto", &BaseState::onGoingInto)
                                              .Field("onPassingFrom", &BaseState::onPassingFrom);
// EmptyState adds no members, so its fields are named through BaseState. They are listed again
// here under the type's own name.
const engine::ComponentType& kEmptyState = RegisterComponent<EmptyState>("TesmarGroup.StateMachine.EmptyState")
                                               .Field("onGoingInto", &BaseState::onGoingInto)
                                               .Field("onPassingFrom", &BaseState::onPassingFrom);
// Client is the object that the state activates and passes to its services on entering.
const engine::ComponentType& kObjectSetupState =
    RegisterComponent<ObjectSetupState>("TesmarGroup.StateMachine.ObjectSetupState")
        .Field("Client", &ObjectSetupState::Client)
        .Field("onGoingInto", &BaseState::onGoingInto)
        .Field("onPassingFrom", &BaseState::onPassingFrom);
// A plain wrapper only stores its client; enabling and disabling it do nothing.
const engine::ComponentType& kServiceWrapper =
    RegisterComponent<ServiceWrapper>("TesmarGroup.StateMachine.ServiceWrapper")
        .Field("Client", &ServiceWrapper::Client);
// Client is inherited from the wrapper. The turning factor is a compile-time constant and is not
// exposed to content.
const engine::ComponentType& kRotateService =
    RegisterComponent<RotateService>("TesmarGroup.StateMachine.RotateService").Field("Client", &ServiceWrapper::Client);
// The preference key is a constant too, so content chooses only the two states.
const engine::ComponentType& kAutostarter = RegisterComponent<Autostarter>("TesmarGroup.StateMachine.Autostarter")
                                                .Field("startState", &Autostarter::startState)
                                                .Field("startStateOnFirstStart", &Autostarter::startStateOnFirstStart);
// No fields are listed: its touch events are subscribed to in code, as RotateService does.
const engine::ComponentType& kTouchInspector = RegisterComponent<TouchInspector>("TouchInspector");

}  // namespace
