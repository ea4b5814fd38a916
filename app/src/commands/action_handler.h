// Whoever takes actions: a view model on the focus path or the application.
#pragma once

#include "commands/action.h"

namespace lumivore::commands {

class ActionHandler {
 public:
  virtual ~ActionHandler() = default;

  // True when this handler took the action; false passes it outwards.
  virtual bool handle_action(const Action& action) = 0;
};

}  // namespace lumivore::commands
