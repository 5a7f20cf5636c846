/*
 * Polls the connection on each physics step and raises one of two events when the reading differs
 * from the last one kept. An unchanged reading returns early, so listeners are not called on every
 * step.
 */
#include "app/startup/check_interner_available.h"

#include "app/network/internet_connection.h"
#include "platform/engine/component_registry.h"

using TesmarGroup::Utiles::InternetConnection;

// The opposite of the present state is stored so that the first step sees a change: online here
// stores false, and a first reading of true raises OnHasIntenetConnection.
void CheckInternerAvailable::Awake() { _currentStateInternet = !InternetConnection::IsNetworkAvailable(); }

void CheckInternerAvailable::FixedUpdate() {
  _newStateInternet = InternetConnection::IsNetworkAvailable();
  if (_newStateInternet == _currentStateInternet) return;
  _currentStateInternet = _newStateInternet;
  if (_currentStateInternet) {
    OnHasIntenetConnection.Invoke();
  } else {
    NoIntenetConnection.Invoke();
  }
}

namespace {

const engine::ComponentType& kCheckInternerAvailable =
    engine::RegisterComponent<CheckInternerAvailable>("CheckInternerAvailable")
        .Field("OnHasIntenetConnection", &CheckInternerAvailable::OnHasIntenetConnection)
        .Field("NoIntenetConnection", &CheckInternerAvailable::NoIntenetConnection);

}  // namespace
