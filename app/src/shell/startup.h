// Start-up steps shared by the application, the screenshot tool and the
// test harness, so all three render views alike.
#pragma once

class QQmlEngine;

namespace lumivore::shell {

// Fixes the Controls style to Basic, sets the UI font and makes Qt's own
// dialogs Chinese. Call after the application object exists and before
// any engine.
void prepare_application();

// Adds the module's image providers to an engine.
void prepare_engine(QQmlEngine& engine);

}  // namespace lumivore::shell
