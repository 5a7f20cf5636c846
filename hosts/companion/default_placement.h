#pragma once
// Rects for UI trees built without them: a tree's root becomes a canvas of the reference size,
// views and popups fill it, and the objects inside a view or a popup's panel stack from the top
// in sibling order (hidden ones take no room). Controls' own children keep filling their control.
// Rects the content gave are left alone; the ones placed here are placed again on every call,
// so a label that appears or grows moves the rest down.
namespace companion {

void PlaceUnplacedControls();

}  // namespace companion
