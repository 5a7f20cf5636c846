#pragma once
// The plain base of event-argument records.
class EventArgs {
 public:
  virtual ~EventArgs() = default;
};
