/*
 * Copies the text of three input fields over the process-wide server address, client id and client
 * secret. Each field is handled on its own, so filling in one changes just that value.
 */
#include "app/network/update_networ_constant.h"

#include "app/network/network_constant.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/debug.h"

namespace TesmarGroup::Network {

namespace {
// An input that is not assigned reads as empty text and so counts as no change.
std::string Typed(const engine::Handle<engine::InputField>& input) { return input ? input->text() : std::string(); }
}  // namespace

void UpdateNetworConstant::UpdateConstant() {
  const std::string host = Typed(baseUrl), id = Typed(clientID), secret = Typed(clientSecret);
  if (!host.empty()) NetworkConstant::DOMEN = host;
  if (!id.empty()) NetworkConstant::CLIENT_ID = id;
  // Goes through the setter because it also registers the new secret with the log's redactor; a
  // plain assignment would skip that.
  if (!secret.empty()) NetworkConstant::SetClientSecret(secret);
  // The first line shows the values now in force, the second what was typed.
  engine::Debug::Log(NetworkConstant::DOMEN + " " + NetworkConstant::CLIENT_ID);
  engine::Debug::Log(host + " " + id);
}

}  // namespace TesmarGroup::Network

namespace {

using TesmarGroup::Network::UpdateNetworConstant;
const engine::ComponentType& kUpdateNetworConstant =
    engine::RegisterComponent<UpdateNetworConstant>("TesmarGroup.Network.UpdateNetworConstant")
        .Field("baseUrl", &UpdateNetworConstant::baseUrl)
        .Field("clientID", &UpdateNetworConstant::clientID)
        .Field("clientSecret", &UpdateNetworConstant::clientSecret)
        .Operation("UpdateConstant", &UpdateNetworConstant::UpdateConstant);

}  // namespace
