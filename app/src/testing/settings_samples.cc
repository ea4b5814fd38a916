#include "testing/settings_samples.h"

#include <chrono>
#include <utility>

#include "app_state/archive_size_job.h"
#include "base/file.h"
#include "format/clock.h"
#include "jobs/pending.h"
#include "quota/claude.h"
#include "testing/ai_samples.h"

namespace lumivore::testing {


struct SettingsSamples::Back {
  std::unique_ptr<SampleStore> store;
  std::unique_ptr<ai::Ai> ai;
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
    // The app's clock, which the screenshots pin: the "tested ... ago" line
    // must not move between two renders.
    const std::int64_t now_ms = lumivore::ui::now_ms();
    settings.ai = lumivore_core::settings::AiChoice{"claude", "claude-sonnet-4-5", "low"};
    settings.fallback_ai = lumivore_core::settings::AiChoice{"codex", "gpt-5-codex", "low"};
    settings.ai_last_test = lumivore_core::settings::AiTest{now_ms - 2 * 3'600'000, 4.2, 3200};
  }
  back_->store = std::make_unique<SampleStore>(
      std::make_shared<store::Shared>(settings, lumivore_core::quota::claude::load()), index);
  // The settings page over the demo index, a finished scan's: it shows the
  // counts. (The guide's samples stay within their first scan.)
  if (variant >= 10) {
    back_->store->shared()->scan.with([](store::ScanStatus& s) { s.first_scan_done = true; });
    back_->store->store()->refresh(std::chrono::steady_clock::now());
  }
  // No agent that runs in the background on the guide's no-agent page.
  back_->ai = sample_ai(data_dir, variant == 4 ? std::vector<lumivore_core::engine::AgentOption>{}
                                               : sample_ai_options());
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
    page_ = std::make_unique<settings_view::SettingsView>(back_->store->store(), std::move(hooks));
    shell::SettingsAi::attach(*page_, back_->ai.get());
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
    guide_ = std::make_unique<onboarding::OnboardingView>(back_->store->store(), std::move(hooks));
    ai::AiForm& form = *shell::GuideAi::attach(*guide_, back_->ai.get()).form();
    // One "下一步" per page; on the AI page it goes to the closing page
    // while "先不用" is chosen. The closing page's own would save.
    const int pages = variant == 4 ? 2 : variant;
    for (int i = 0; i < pages; ++i) guide_->next();
    if (variant == 1) guide_->setQuotaSource(QStringLiteral("claude"), true);
    if (variant == 2 || variant == 4) guide_->chooseNow();
    if (variant == 2) {
      // Claude Code picked and tested at once: the form's rows, the test
      // line and the daily switch show; nothing is saved before "下一步".
      form.choose_agent(lumivore_core::model::Agent::Claude);
      form.set_test_body([](const std::string&, const std::string&, const std::optional<std::string>&,
                            const lumivore_core::engine::Cancel&) -> lumivore_core::Result<ai::TestFigures> {
        return ai::TestFigures{2.4, 1840, 9200};
      });
      guide_->next();
    }
  }
  jobs::wait_until_idle();
}

SettingsSamples::~SettingsSamples() {
  page_.reset();
  guide_.reset();
  back_->store.reset();
}

std::unique_ptr<QObject> SettingsSamples::make(const std::filesystem::path& data_dir, int variant) {
  return std::make_unique<SettingsSamples>(data_dir, variant);
}

}  // namespace lumivore::testing
