#include "testing/settings_samples.h"

#include <chrono>
#include <utility>

#include "app_state/archive_size_job.h"
#include "base/file.h"
#include "index/reader.h"
#include "index/writer.h"
#include "jobs/pending.h"
#include "quota/claude.h"
#include "shell/channel.h"
#include "shell/query_thread.h"

namespace lumivore::testing {

using lumivore_core::index::Reader;

struct SettingsSamples::Back {
  std::shared_ptr<store::Shared> shared;
  std::unique_ptr<store::Store> store;
  std::optional<shell::Receiver<shell::Wake>> scan_rx, quota_rx;
  std::thread queries;
};

SettingsSamples::SettingsSamples(const std::filesystem::path& data_dir, int variant) : back_(std::make_unique<Back>()) {
  const std::filesystem::path index = data_dir / "index.db";
  // Read, never written: the sample leaves the directory as it found it.
  std::string bytes;
  if (auto read = lumivore_core::file::read_text(data_dir / "settings.json")) bytes = std::move(*read);
  lumivore_core::settings::Settings settings = lumivore_core::settings::Settings::parse(bytes.empty() ? "{}" : bytes);
  if (variant == 10) {
    settings.ai.reset();
    settings.ai_last_test.reset();
  }
  if (variant == 11) {
    const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    settings.ai = lumivore_core::settings::AiChoice{"claude", "claude-sonnet-4-5", "low"};
    settings.ai_last_test = lumivore_core::settings::AiTest{now_ms - 2 * 3'600'000, 4.2, 3200};
  }
  back_->shared = std::make_shared<store::Shared>(settings, lumivore_core::quota::claude::load());
  auto [scan_tx, scan] = shell::make_channel<shell::Wake>();
  auto [quota_tx, quota] = shell::make_channel<shell::Wake>();
  auto [query_tx, query_rx] = shell::make_channel<store::QueryJob>();
  back_->scan_rx.emplace(std::move(scan));
  back_->quota_rx.emplace(std::move(quota));
  back_->queries = std::thread([rx = std::move(query_rx), index]() mutable {
    shell::ui_queries_loop<Reader>(rx, [index] { return Reader::open(index); }, [](const std::string&) {});
  });
  // A bare data directory gets an empty index first.
  if (!std::filesystem::exists(index)) {
    std::filesystem::create_directories(data_dir);
    (void)lumivore_core::index::Writer::open(index);
  }
  auto reader = Reader::open(index);
  back_->store = std::make_unique<store::Store>(std::move(reader).value(), back_->shared,
                                                store::Store::Senders{std::move(scan_tx), std::move(quota_tx),
                                                                      std::move(query_tx)});
  if (variant >= 10) {
    auto hooks = settings_view::SettingsHooks::real();
    hooks.reveal = [](const std::filesystem::path&) {};
    hooks.data_dir = [data_dir] { return data_dir; };
    hooks.index_path = [index] { return index; };
    hooks.recent_inputs = [] { return std::vector<std::int64_t>{}; };
    hooks.archive_size = [data_dir] { return app_state::measure_archive(data_dir / "archive.db"); };
    hooks.launch_at_login_enabled = [] { return false; };
    hooks.set_launch_at_login = [](bool) -> lumivore_core::Result<void> {
      return lumivore_core::fail("写入 ~/.config/autostart/lumivore.desktop: Permission denied");
    };
    page_ = std::make_unique<settings_view::SettingsView>(back_->store.get(), std::move(hooks));
    page_->set_shown(true);
    page_->toggleMissing();
    page_->toggleSource(0);
    if (variant == 12) page_->setLaunchAtLogin(true);  // the error line
  } else {
    auto hooks = onboarding::GuideHooks::real();
    hooks.logins = [] { return std::vector<lumivore_core::model::Agent>{lumivore_core::model::Agent::Codex,
                                                                        lumivore_core::model::Agent::Claude,
                                                                        lumivore_core::model::Agent::Grok}; };
    hooks.copy = [](const QString&) {};
    hooks.index_path = [index] { return index; };
    guide_ = std::make_unique<onboarding::OnboardingView>(back_->store.get(), std::move(hooks));
    for (int i = 0; i < variant && i < 3; ++i) guide_->next();
    if (variant == 1) guide_->setQuotaSource(QStringLiteral("claude"), true);
    if (variant == 2) guide_->chooseNow();
    if (variant == 3) guide_->next();
  }
  jobs::wait_until_idle();
}

SettingsSamples::~SettingsSamples() {
  page_.reset();
  guide_.reset();
  back_->store.reset();
  if (back_->queries.joinable()) back_->queries.join();
}

std::unique_ptr<QObject> SettingsSamples::make(const std::filesystem::path& data_dir, int variant) {
  return std::make_unique<SettingsSamples>(data_dir, variant);
}

}  // namespace lumivore::testing
