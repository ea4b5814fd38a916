#include "testing/overview_sample.h"

#include "overview/overview_view.h"

namespace lumivore::testing {

std::unique_ptr<QObject> make_overview_sample(const std::filesystem::path& data_dir, OverviewSample sample) {
  overview::OverviewSource source{
      [] { return std::uint64_t{1}; },
      [] { return std::vector<std::string>{}; },
      sample == OverviewSample::Empty
          ? std::function<lumivore_core::Result<overview::Document>(std::int64_t)>(
                [](std::int64_t days) -> lumivore_core::Result<overview::Document> {
                  overview::Document doc;
                  doc.range_days = days;
                  return doc;
                })
          : overview::index_loader(data_dir / "index.db"),
      // The demo folder's cache stays untouched: the page writes beside a
      // directory that does not exist, which fails silently.
      data_dir / "overview-sample-none",
  };
  auto view = std::make_unique<overview::OverviewView>(std::move(source));
  if (sample == OverviewSample::LastWeek) view->setRange(2);
  return view;
}

}  // namespace lumivore::testing
