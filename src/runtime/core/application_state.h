#pragma once
// Internal side of engine::Application that the world drives.
namespace runtime::ApplicationState {
void NotifyQuitting();
}  // namespace runtime::ApplicationState
