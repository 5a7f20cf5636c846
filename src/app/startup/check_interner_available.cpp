#include "app/startup/check_interner_available.h"

#include "app/network/internet_connection.h"

using TesmarGroup::Utiles::InternetConnection;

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
