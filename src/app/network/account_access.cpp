#include "app/network/account_access.h"

namespace TesmarGroup::Network {

namespace {
IAccountAccess* g_account = nullptr;
}

IAccountAccess* AccountLocator::Get() { return g_account; }
void AccountLocator::Set(IAccountAccess* account) { g_account = account; }

}  // namespace TesmarGroup::Network
