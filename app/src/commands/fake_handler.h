// A handler for tests: takes the actions it is told to and records, as
// "name:action", every action it took.
#pragma once

#include <QObject>

#include <set>
#include <string>
#include <vector>

#include "commands/action_handler.h"

namespace lumivore::commands {

class FakeHandler : public QObject, public ActionHandler {
  Q_OBJECT

 public:
  FakeHandler(std::string name, std::set<ActionKind> takes, std::vector<std::string>& log)
      : name_(std::move(name)), takes_(std::move(takes)), log_(log) {}

  bool handle_action(const Action& action) override {
    if (!takes_.contains(action.kind())) return false;
    log_.push_back(name_ + ":" + std::string(action_name(action.kind())).substr(10));
    return true;
  }

 private:
  std::string name_;
  std::set<ActionKind> takes_;
  std::vector<std::string>& log_;
};

}  // namespace lumivore::commands
