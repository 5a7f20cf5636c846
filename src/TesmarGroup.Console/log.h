#pragma once
// One captured log message: its time of day and text, the call stack, and its kind.
#include <string>

namespace TesmarGroup::Console {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class Log {
 public:
  Log(std::string condition, std::string stackTrace, LogType type)
      : _condition(std::move(condition)), _stackTrace(std::move(stackTrace)), _type(type) {}

  const std::string& Condition() const { return _condition; }  // "[H:mm:ss]:" and the message
  const std::string& StackTrace() const { return _stackTrace; }
  LogType Type() const { return _type; }

  // "[H:mm:ss]" of a time of day: 24 hours, hours without a leading zero.
  static std::string TimeOfDay(int hours, int minutes, int seconds);

 private:
  std::string _condition;
  std::string _stackTrace;
  LogType _type;
};

}  // namespace TesmarGroup::Console
