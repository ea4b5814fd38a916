// What a test driving the built program from outside switches on through
// the environment: a pinned clock, and the window's element tree written
// to a file whenever the test asks for it.
#pragma once

#include <QObject>

namespace lumivore::shell {

// LUMIVORE_NOW (epoch milliseconds) pins the application's clock; read
// before anything asks for the time.
void pin_clock_from_env();

// With LUMIVORE_ITEM_TREE=PATH: each time PATH.want appears, the named
// items of every window go to PATH as JSON and PATH.want is removed. The
// polling lives as long as `context`.
void start_item_tree_probe(QObject& context);

}  // namespace lumivore::shell
