/*
 * Keeps one raw account pointer in the engine's process state; nothing here owns the account, and
 * Get returns null until Set installs one.
 */
#include "app/network/account_access.h"

#include "platform/engine/process_state.h"

namespace TesmarGroup::Network {

namespace {
struct Installed {
  IAccountAccess* account = nullptr;
};
IAccountAccess*& Current() { return engine::ProcessState::Of<Installed>().account; }
}  // namespace

IAccountAccess* AccountLocator::Get() { return Current(); }
void AccountLocator::Set(IAccountAccess* account) { Current() = account; }

}  // namespace TesmarGroup::Network
