#include "overview/overview_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "overview/test_documents.h"
#include "testing/temp_env.h"

namespace lumivore::overview {
namespace {

using lumivore_core::testing::TempDir;
using test::small_document;

std::string doc_text(std::int64_t days) { return lumivore_core::overview::to_text(small_document(days)); }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(OverviewCacheText, TwoDocumentsAreWrittenWhole) {
  const CacheFile file{{0, small_document(0)}, {7, small_document(7, -5)}};
  EXPECT_EQ(cache_text(file), "{\"0\":" + doc_text(0) + ",\"7\":" +
                                  lumivore_core::overview::to_text(small_document(7, -5)) + "}");
  EXPECT_EQ(cache_text({}), "{}");
  EXPECT_NE(cache_text(file).find("\"tokens\":-5"), std::string::npos);
}

TEST(OverviewCacheText, ReadingIsStrictAboutTheOuterObject) {
  const std::string zero = doc_text(0);
  const std::string seven = doc_text(7);
  std::string bad_doc = zero;
  bad_doc.replace(bad_doc.find(",\"models_rest\":[0,0]"), std::string(",\"models_rest\":[0,0]").size(), "");
  std::string no_agent = zero;
  no_agent.replace(no_agent.find("{\"agent\":\"Codex\","), std::string("{\"agent\":\"Codex\",").size(), "{");
  const struct {
    const char* name;
    std::string text;
    bool readable;
    std::size_t documents;
  } cases[] = {
      {"two documents", "{\"0\":" + zero + ",\"7\":" + seven + "}", true, 2},
      {"a key the page does not use", "{\"14\":" + seven + "}", true, 1},
      {"a negative key", "{\"-3\":" + seven + "}", true, 1},
      {"white space around", " \t\r\n{\"0\":" + zero + "}\n \r\t", true, 1},
      {"empty object", "{}", true, 0},
      {"agent row without an agent", "{\"0\":" + no_agent + "}", true, 1},
      {"leading zero", "{\"030\":" + zero + "}", false, 0},
      {"blank in the key", "{\" 7\":" + seven + "}", false, 0},
      {"not a number", "{\"x\":" + seven + "}", false, 0},
      {"fraction", "{\"7.0\":" + seven + "}", false, 0},
      {"beyond int64", "{\"9223372036854775808\":" + seven + "}", false, 0},
      {"empty key", "{\"\":" + seven + "}", false, 0},
      {"a second object", "{\"0\":" + zero + "}{}", false, 0},
      {"text after", "{\"0\":" + zero + "} x", false, 0},
      {"a bad document under any key", "{\"0\":" + zero + ",\"14\":" + bad_doc + "}", false, 0},
      {"repeated outer key", "{\"7\":" + seven + ",\"7\":" + seven + "}", false, 0},
      {"an array", "[]", false, 0},
      {"nothing", "", false, 0},
      {"byte-order mark", "\xEF\xBB\xBF{}", false, 0},
  };
  for (const auto& c : cases) {
    const auto file = read_cache(c.text);
    EXPECT_EQ(file.has_value(), c.readable) << c.name;
    if (file) {
      EXPECT_EQ(file->size(), c.documents) << c.name;
    }
  }
  const auto big = read_cache("{\"9223372036854775807\":" + seven + "}");
  ASSERT_TRUE(big);
  EXPECT_EQ(big->begin()->first, std::numeric_limits<std::int64_t>::max());
}

TEST(OverviewCacheText, ANonFiniteCostSurvivesTheRoundTrip) {
  Document nan_doc = small_document(0);
  nan_doc.cost = std::numeric_limits<double>::quiet_NaN();
  const auto back = read_cache(cache_text({{0, nan_doc}}));
  ASSERT_TRUE(back);
  EXPECT_TRUE(std::isnan(back->at(0).cost));
}

TEST(OverviewCacheSeed, RangesTakeTheirOwnDayCounts) {
  const auto stamp = std::chrono::steady_clock::time_point(std::chrono::hours(5));
  const std::vector<std::string> off{"cursor"};
  const struct {
    const char* name;
    CacheFile file;
    std::array<bool, 3> seeded;
  } cases[] = {
      {"all three", {{0, small_document(0)}, {30, small_document(30)}, {7, small_document(7)}}, {true, true, true}},
      {"thirty alone", {{30, small_document(30)}}, {false, true, false}},
      {"ninety is no range", {{90, small_document(90)}}, {false, false, false}},
      {"empty", {}, {false, false, false}},
  };
  for (const auto& c : cases) {
    const Results results = seed(c.file, off, stamp);
    for (std::size_t i = 0; i < kRangeCount; ++i) {
      ASSERT_EQ(results[i].has_value(), c.seeded[i]) << c.name << " " << i;
      if (!results[i]) continue;
      EXPECT_EQ(results[i]->doc->range_days, range_days(static_cast<OverviewRange>(i))) << c.name;
      EXPECT_EQ(results[i]->agents_off, off);
      EXPECT_EQ(results[i]->loaded_at, stamp);
      EXPECT_EQ(results[i]->generation, kUnknownGeneration);
    }
  }
}

TEST(OverviewCacheSeed, RekeyKeepsTheOtherRangesAndDropsForeignKeys) {
  const auto stamp = std::chrono::steady_clock::time_point();
  Results results = seed({{0, small_document(0)}, {7, small_document(7)}, {90, small_document(90)}}, {}, stamp);
  EXPECT_EQ(cache_text(rekey(Results{})), "{}");
  // A refresh of the thirty-day range rewrites the seeded ones too.
  results[1] = OverviewResult{{}, stamp, std::make_shared<const Document>(small_document(30, 5)), 3};
  const CacheFile file = rekey(results);
  ASSERT_EQ(file.size(), 3u);
  EXPECT_EQ(file.at(0), small_document(0));
  EXPECT_EQ(file.at(30).tokens, 5);
  EXPECT_EQ(file.at(7), small_document(7));
  EXPECT_FALSE(file.contains(90));
}

TEST(OverviewCacheFile, WrittenThroughATemporarySibling) {
  TempDir dir;
  const auto path = cache_path(dir.path());
  EXPECT_EQ(path.filename(), "overview.json");
  EXPECT_TRUE(load_cache_file(path).empty());  // missing: silent
  const CacheFile file{{0, small_document(0)}, {7, small_document(7)}};
  ASSERT_TRUE(write_cache_file(path, cache_text(file)));
  EXPECT_EQ(read_file(path), cache_text(file));
  EXPECT_FALSE(std::filesystem::exists(dir / "overview.json.tmp"));
  const CacheFile back = load_cache_file(path);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_TRUE(back.contains(0));
  EXPECT_TRUE(back.contains(7));

  put_file(path, "{\"030\":{}}");
  EXPECT_TRUE(load_cache_file(path).empty());
}

TEST(OverviewCacheFile, AFailedWriteLeavesTheOldFile) {
  TempDir dir;
  const auto path = cache_path(dir.path());
  put_file(path, "{}");
  // A temporary that cannot be opened for writing, whoever runs the test.
  std::filesystem::create_directory(dir / "overview.json.tmp");
  EXPECT_FALSE(write_cache_file(path, cache_text({{0, small_document(0)}})));
  EXPECT_EQ(read_file(path), "{}");
  EXPECT_FALSE(write_cache_file(dir / "missing" / "overview.json", "{}"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(OverviewCacheFile, AnUnreadableFileIsNoCache) {
  TempDir dir;
  std::filesystem::create_directory(dir / "overview.json");  // reading a directory fails
  EXPECT_TRUE(load_cache_file(dir / "overview.json").empty());
}

}  // namespace
}  // namespace lumivore::overview
