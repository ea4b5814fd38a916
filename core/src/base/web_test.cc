/*
 * Tests the HTTPS client against a shell script written in curl's place. The script records its
 * arguments and standard input in files, prints prepared output and error text, and exits with a
 * prepared status. The cases cover where headers travel, parsing of header blocks and Retry-After,
 * and bodies larger than pipe buffers. They also cover curl's failure messages, a missing
 * executable, and refusal of bad URLs and headers before any process starts.
 */
#include "base/web.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "testing/script.h"
#include "testing/temp_env.h"

namespace lumivore_core::web {
namespace {

using testing::read_file;
using testing::write_file;

// A stand-in for curl: records its arguments and standard input, prints
// the prepared output and error text, and exits with the prepared status.
class WebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string d = dir_.path().string();
    // Each argument goes on its own line in args, so a test can compare the whole list. stdin is
    // read to its end before any output is printed.
    curl_ = testing::write_script(dir_ / "curl", "printf '%s\\n' \"$@\" > '" + d + "/args'\ncat > '" + d +
                                                      "/stdin'\ncat '" + d + "/out'\ncat '" + d +
                                                      "/err' >&2\nexit $(cat '" + d + "/status')\n");
    // The default response is empty output, no error text and exit status 0, so a test that never
    // calls respond still gets a successful run.
    respond("");
  }

  // Rewrites the three files the script reads on its next run.
  void respond(std::string_view out, std::string_view err = "", int status = 0) {
    write_file(dir_ / "out", out);
    write_file(dir_ / "err", err);
    write_file(dir_ / "status", std::to_string(status));
  }

  // Defaults to an https URL and no headers, so each test passes only the parameters it is about.
  Result<Response> get_(std::string_view url = "https://api.example.test/usage",
                        const std::vector<Header>& headers = {}) {
    return get(url, headers, curl_);
  }

  testing::TempDir dir_;
  std::filesystem::path curl_;
};

TEST_F(WebTest, HeadersGoOnStdinAndNeverIntoArguments) {
  respond("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"ok\":true}");
  const std::vector<Header> headers = {{"Authorization", "Bearer sk-SECRET-123"}, {"X-Client", "lumivore"}};
  Result<Response> r = get_("https://api.example.test/usage?x=1", headers);
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ(*r, (Response{200, std::nullopt, "{\"ok\":true}"}));
  // Headers arrive on stdin exactly as the name: value lines that get built.
  EXPECT_EQ(read_file(dir_ / "stdin"), "Authorization: Bearer sk-SECRET-123\nX-Client: lumivore\n");
  const std::string args = read_file(dir_ / "args");
  EXPECT_EQ(args, "-sS\n--max-time\n15\n-D\n-\n-H\n@-\n--url\nhttps://api.example.test/usage?x=1\n");
  // The token must appear nowhere in the arguments, not only outside the expected list.
  EXPECT_EQ(args.find("SECRET"), std::string::npos);
}

TEST_F(WebTest, EmptyHeaderListStillReadsHeadersFromStdin) {
  ASSERT_TRUE(get_());
  EXPECT_EQ(read_file(dir_ / "stdin"), "");
  // -H @- is passed even with no headers, and stdin is then empty.
  EXPECT_NE(read_file(dir_ / "args").find("-H\n@-\n"), std::string::npos);
}

TEST_F(WebTest, ParsesCurlOutput) {
  // Each case runs parse_output directly. "retry-after signs" shows that the first Retry-After
  // line wins even when it is negative. "HTTP/2 alone" shows that a status line without a code
  // gives 0 but its block is still skipped.
  const struct {
    std::string_view name;
    std::string out;
    Response want;
  } cases[] = {
      {"interim 100 block", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nA: b\r\n\r\n{}", {200, {}, "{}"}},
      {"retry-after seconds", "HTTP/2 429\r\nRetry-After: 30\r\n\r\n", {429, 30, ""}},
      {"retry-after lower case, spaces", "HTTP/1.1 503 x\r\nretry-after:   7  \r\n\r\nbusy", {503, 7, "busy"}},
      {"retry-after date", "HTTP/1.1 429 x\r\nRetry-After: Wed, 21 Oct 2015 07:28:00 GMT\r\n\r\n", {429, {}, ""}},
      {"retry-after signs", "HTTP/1.1 429 x\r\nRETRY-AFTER: -3\r\nRetry-After: 9\r\n\r\n", {429, -3, ""}},
      {"retry-after of an interim block", "HTTP/1.1 100 x\r\nRetry-After: 5\r\n\r\nHTTP/1.1 200 OK\r\n\r\nb",
       {200, {}, "b"}},
      {"no header block", "plain answer\r\n", {0, {}, "plain answer\r\n"}},
      {"HTTP/2 alone", "HTTP/2\r\n\r\nbody", {0, {}, "body"}},
      {"status with plus", "HTTP/1.1 +204\r\n\r\n", {204, {}, ""}},
      {"status out of range", "HTTP/1.1 65536\r\n\r\n", {0, {}, ""}},
      {"unterminated interim rest", "HTTP/1.1 100 x\r\n\r\nHTTP/1.1 404 y\r\nA: b", {404, {}, ""}},
      {"body that looks like a header", "HTTP/1.1 200 OK\r\n\r\nHTTP", {200, {}, "HTTP"}},
      {"invalid UTF-8 in body", "HTTP/1.1 200 OK\r\n\r\na\xFF" "b", {200, {}, "a\xEF\xBF\xBD" "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_output(c.out), c.want);
  }
  // One of them end to end through the stand-in.
  respond(cases[0].out);
  // The same output, sent through the script, checks that get hands curl's stdout to parse_output
  // unchanged.
  Result<Response> r = get_();
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, cases[0].want);
}

TEST_F(WebTest, BodyLargerThanPipesArrivesWhole) {
  // Both streams far exceed a pipe buffer, so a whole, equal body shows both streams were drained
  // while the child ran.
  const std::string body(3 << 20, 'b');
  respond("HTTP/1.1 200 OK\r\n\r\n" + body, std::string(1 << 20, 'e'));
  Result<Response> r = get_();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body.size(), body.size());
  EXPECT_EQ(r->body, body);
}

TEST_F(WebTest, FailingCurlGivesItsMessage) {
  // Leading spaces and the trailing newline are trimmed, and "curl: " is prefixed to curl's own
  // message.
  respond("", "  curl: (6) Could not resolve host: api.example.test\n", 6);
  Result<Response> r = get_();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "curl: curl: (6) Could not resolve host: api.example.test");
}

TEST_F(WebTest, MissingCurl) {
  // No file exists at this path in the temp dir, so spawning fails and its OS error text gets the
  // "run curl" context.
  Result<Response> r = get("https://x.test/", {}, dir_ / "no-curl");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().to_string(), "run curl: No such file or directory");
}

// Refused before curl runs: the stand-in would leave its "args" file.
TEST_F(WebTest, RefusesUnsafeUrlsAndHeaders) {
  // Each case must fail with exactly this message.
  const struct {
    std::string_view url;
    std::vector<Header> headers;
    std::string_view error;
  } cases[] = {
      {"http://api.example.test/", {}, "not an https URL"},
      {"-K/etc/passwd", {}, "not an https URL"},
      {"file:///etc/passwd", {}, "not an https URL"},
      {"https://x.test/", {{"A", "b\r\nX-Injected: 1"}}, "header with CR or LF refused"},
      {"https://x.test/", {{"A\nB", "c"}}, "header with CR or LF refused"},
      {"https://x.test/", {{"A", "b\r"}}, "header with CR or LF refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Result<Response> r = get_(c.url, c.headers);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), c.error);
  }
  // With no args file present, the script never ran for any case.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "args"));
}

}  // namespace
}  // namespace lumivore_core::web
