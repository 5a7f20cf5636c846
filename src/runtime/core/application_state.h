#pragma once
// Internal side of engine::Application that the world drives.
namespace runtime::ApplicationState {
void NotifyQuitting();
// Back to a fresh process: not quitting, focused, reachable, listeners kept.
void ResetForNewWorld();
}  // namespace runtime::ApplicationState
