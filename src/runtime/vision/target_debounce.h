#pragma once
// Found and lost without flicker: a target becomes tracked after `framesToFind` frames in a
// row that saw it, and is lost after `framesToLose` frames in a row that did not.
namespace runtime::vision {

class TargetDebounce {
 public:
  enum class Change { None, Found, Lost };

  TargetDebounce(int framesToFind, int framesToLose);

  // This frame's observation; says whether the tracked state changed.
  Change Observe(bool seen);
  bool tracked() const { return _tracked; }

 private:
  int _framesToFind;
  int _framesToLose;
  int _run = 0;  // frames in a row that disagree with the tracked state
  bool _tracked = false;
};

}  // namespace runtime::vision
