/*
 * Builds the data for the Markdown gallery once: a fixed answer text, the stored report for one
 * fixed day if the analyses store has it, and the first three session titles. From the first title
 * it also makes a marked copy, with the first word wrapped in « », and uses that word as the
 * query. Agents gets every ordinal from 0 to kCount - 1.
 */
#include "testing/gallery_markdown.h"

#include "analysis/store.h"
#include "base/utf8.h"
#include "index/reader.h"
#include "model/agent.h"
#include "model/queries.h"

namespace lumivore::testing {
namespace {

constexpr char kAnswer[] =
    "# 扫描变慢的原因\n\n"
    "## 结论\n\n"
    "增量扫描每次都重读了 `history.jsonl`，因为偏移量没有写回索引。\n\n"
    "### 复现\n\n"
    "```sh\n"
    "# 连续扫描两次，第二次应当几乎不读文件\n"
    "lumivore-cli scan --stats && lumivore-cli scan --stats\n"
    "```\n\n"
    "#### 修复\n\n"
    "```python\n"
    "def resume(offset: int) -> int:\n"
    "    \"\"\"从上次的位置继续\"\"\"\n"
    "    return offset + 4096  # 一页\n"
    "```\n\n"
    "- 配置见 `settings.json` 的 `\"scan\"` 项\n"
    "- 详见 [说明](https://example.com/notes)\n\n"
    "> 图片只显示替代文字：![示意图](https://example.com/a.png)\n";

}  // namespace

std::unique_ptr<GalleryMarkdownModel> GalleryMarkdownModel::make(const std::filesystem::path& data_dir) {
  namespace analysis = lumivore_core::analysis;
  auto model = std::make_unique<GalleryMarkdownModel>();
  model->answer_ = QString::fromUtf8(kAnswer);
  if (auto store = analysis::AnalysisStore::open(data_dir / "analyses.db")) {
    const analysis::Date day = std::chrono::year{2026} / std::chrono::May / 11;
    // get yields a result that holds an optional report, and both must be present. A failed read
    // or a missing day leaves report empty.
    if (auto report = store->get(analysis::day_id(day)); report && *report) {
      model->report_ = QString::fromStdString((*report)->content);
    }
  }
  if (auto db = lumivore_core::index::Reader::open(data_dir / "index.db")) {
    lumivore_core::index::SessionFilter filter;
    filter.limit = 3;
    if (auto sessions = db->sessions(filter)) {
      for (const auto& session : *sessions) model->titles_.append(QString::fromStdString(session.title));
    }
  }
  // A title made only of white space gives no words, which leaves both the marked title and the
  // query empty.
  if (!model->titles_.isEmpty()) {
    // The first title's first word, marked and as the query.
    const std::string first = model->titles_.front().toStdString();
    const auto words = lumivore_core::utf8::split_white_space(first);
    if (!words.empty()) {
      const std::string word(words.front());
      // Only white space comes before the first word, so find returns the word's own position. For
      // example, "Fix scan" becomes "«Fix» scan".
      const std::size_t at = first.find(word);
      model->marked_title_ = QString::fromStdString(first.substr(0, at) + "\u00ab" + word + "\u00bb" +
                                                    first.substr(at + word.size()));
      model->query_ = QString::fromStdString(word);
    }
  }
  for (std::size_t i = 0; i < lumivore_core::model::Agent::kCount; ++i) model->agents_.append(static_cast<int>(i));
  return model;
}

}  // namespace lumivore::testing
