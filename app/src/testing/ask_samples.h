// The ask page in the states the screenshots show: an answered question
// with its cited sources above a failed one, the page before any question,
// and the page without an AI with a question typed. The answers come at
// once from a pipeline of the sample's own over the demo index's sessions.
#pragma once

#include <QObject>

#include <filesystem>
#include <memory>

namespace lumivore::testing {

enum class AskSample { Answered, Empty, Unconfigured };

// The page's view, owning its AI entity.
std::unique_ptr<QObject> make_ask_sample(const std::filesystem::path& data_dir, AskSample sample);

}  // namespace lumivore::testing
