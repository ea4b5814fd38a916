#include "ask/ask_job.h"

#include <optional>

#include "analysis/store.h"
#include "index/reader.h"

namespace lumivore::ask {

lumivore_core::Result<lumivore_core::history::Answer> run_ask_pipeline(const AskInput& input) {
  LV_TRY(lumivore_core::index::Reader db, lumivore_core::index::Reader::open(input.index_path));
  // The reviews only enrich the excerpts: without analyses.db the answer
  // comes from the index alone.
  auto store = lumivore_core::analysis::AnalysisStore::open(input.analyses_path);
  return lumivore_core::history::ask(db, store ? &*store : nullptr, input.runner, input.question);
}

}  // namespace lumivore::ask
