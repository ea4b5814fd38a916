#include "base/redact.h"

#include <gtest/gtest.h>

#include <string>

namespace lumivore_core::redact {
namespace {

std::string rep(char c, std::size_t n) { return std::string(n, c); }
// Letters and digits mixed, `n` characters.
std::string alnum(std::size_t n) {
  static constexpr std::string_view kChars = "a1B2c3D4e5F6g7H8i9J0";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += kChars[i % kChars.size()];
  return s;
}

struct Case {
  std::string name;
  std::string input;
  std::string expected;
};

TEST(RedactTest, EveryRuleKind) {
  const std::string pem_body = "MIIEpAIBAAKCAQEA\nq1w2e3r4\n";
  const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9";
  const Case cases[] = {
      {"private key block", "a\n-----BEGIN RSA PRIVATE KEY-----\n" + pem_body + "-----END RSA PRIVATE KEY-----\nb",
       "a\n‹redacted:private-key›\nb"},
      {"private key without end runs to the end", "key: -----BEGIN OPENSSH PRIVATE KEY-----\n" + pem_body,
       "key: ‹redacted:private-key›"},
      {"two private key blocks",
       "-----BEGIN PRIVATE KEY-----\nx\n-----END PRIVATE KEY----- and -----BEGIN EC PRIVATE KEY-----\ny\n"
       "-----END EC PRIVATE KEY-----!",
       "‹redacted:private-key› and ‹redacted:private-key›!"},
      {"public key block stays", "-----BEGIN PUBLIC KEY-----\nabc\n-----END PUBLIC KEY-----",
       "-----BEGIN PUBLIC KEY-----\nabc\n-----END PUBLIC KEY-----"},
      {"anthropic key (also fits the openai form)", "use sk-ant-api03-" + alnum(24) + " now",
       "use ‹redacted:anthropic-key› now"},
      {"openai key", "sk-" + alnum(20), "‹redacted:openai-key›"},
      {"openai project key", "(sk-proj-" + alnum(30) + ")", "(‹redacted:openai-key›)"},
      {"openai service account key", "sk-svcacct-" + alnum(22), "‹redacted:openai-key›"},
      {"openai key too short", "sk-" + alnum(19), "sk-" + alnum(19)},
      {"openai prefix inside a word", "task-" + alnum(30), "task-" + alnum(30)},
      {"github classic token", "ghp_" + alnum(36), "‹redacted:github-token›"},
      {"github app token", "x ghs_" + alnum(30), "x ‹redacted:github-token›"},
      {"github fine-grained token", "github_pat_11ABC_" + alnum(50), "‹redacted:github-token›"},
      {"aws access key id", "id=AKIAIOSFODNN7EXAMPLE;", "id=‹redacted:aws-key›;"},
      {"aws temporary key id", "ASIA" + rep('Q', 16), "‹redacted:aws-key›"},
      {"aws key one character too long", "AKIA" + rep('Q', 17), "AKIA" + rep('Q', 17)},
      {"slack token", "xoxb-1234567890-abcdef", "‹redacted:slack-token›"},
      {"google key", "AIza" + alnum(35), "‹redacted:google-key›"},
      {"xai key", "xai-" + alnum(40), "‹redacted:xai-key›"},
      {"groq key", "gsk_" + alnum(40), "‹redacted:groq-key›"},
      {"stripe secret key", "sk_live_" + alnum(24), "‹redacted:stripe-key›"},
      {"stripe restricted test key", "rk_test_" + alnum(16), "‹redacted:stripe-key›"},
      {"gitlab token", "glpat-" + alnum(20), "‹redacted:gitlab-token›"},
      {"hugging face token", "hf_" + alnum(34), "‹redacted:huggingface-token›"},
      {"npm token", "npm_" + alnum(36), "‹redacted:npm-token›"},
      {"json web token", "cookie " + jwt, "cookie ‹redacted:jwt›"},
      {"bearer keeps the scheme and blank", "Authorization: Bearer " + alnum(40),
       "Authorization: Bearer ‹redacted:bearer›"},
      {"bearer after a Unicode blank", "bearer\u3000" + alnum(24) + "==", "bearer\u3000‹redacted:bearer›"},
      {"bearer letters only", "Bearer " + rep('a', 40), "Bearer " + rep('a', 40)},
      {"bearer digits only", "Bearer " + rep('7', 40), "Bearer " + rep('7', 40)},
      {"short bearer with a slash", "Bearer abc123/def456/ghi789", "Bearer abc123/def456/ghi789"},
      {"long base64 bearer with a slash", "Bearer abc123/def456/ghi789/jkl012+mno==",
       "Bearer ‹redacted:bearer›"},
      {"basic auth header", "Authorization: Basic dXNlcjpwYXNzd29yZA==", "Authorization: Basic ‹redacted:basic-auth›"},
      {"basic auth in json", R"({"authorization": "basic dXNlcjpw"})", R"({"authorization": "basic ‹redacted:basic-auth›"})"},
      {"password option", "mysql --password=hunter2x -u root", "mysql --password=‹redacted:password› -u root"},
      {"token option with quote at start", "--token 'abcd' rest", "--token '‹redacted:password›' rest"},
      {"api key option", "cli\t--API-KEY   q9w8", "cli\t--API-KEY   ‹redacted:password›"},
      {"password option from a variable", "mysql --password=$DB_PASS", "mysql --password=$DB_PASS"},
      {"password option inside a word is left to the secret rule", "x--password=hunter2x",
       "x--password=‹redacted:secret›"},
      {"url password", "postgres://admin:s3cret@db:5432/app", "postgres://admin:‹redacted:url-password›@db:5432/app"},
      {"secret assignment", "API_KEY=abc123def456", "API_KEY=‹redacted:secret›"},
      {"secret in json", R"({"client_secret": "ab12cd34ef", "x": 1})",
       R"({"client_secret": "‹redacted:secret›", "x": 1})"},
      {"full-width colon is no separator", "db_password：pw12345678，下一个", "db_password：pw12345678，下一个"},
      {"secret value stops at a full-width comma", "db_password: pw12345678，下一个",
       "db_password: ‹redacted:secret›，下一个"},
      {"secret already marked", "API_KEY=sk-ant-" + alnum(30), "API_KEY=‹redacted:anthropic-key›"},
      {"secret masked with asterisks", "GITHUB_TOKEN: ********", "GITHUB_TOKEN: ********"},
      {"secret masked with x", "token=xxxxxxxxxx", "token=xxxxxxxxxx"},
      {"secret digits only", "TOKEN = 12345678", "TOKEN = 12345678"},
      {"secret without a digit", "password: hunterhunter", "password: hunterhunter"},
      {"secret with a path", "SECRET_FILE=/etc/app/key1", "SECRET_FILE=/etc/app/key1"},
      {"secret with a placeholder", "api-key=<your-key-1>", "api-key=<your-key-1>"},
      {"password variable", "DB_PASS=hunter2hunter2", "DB_PASS=‹redacted:secret›"},
      {"pwd variable", "export MYSQL_PWD='rootpw123'", "export MYSQL_PWD='‹redacted:secret›'"},
      {"pass inside a longer word is no name", "BYPASS=abc12345x PASSPORT=ab12cd34ef",
       "BYPASS=abc12345x PASSPORT=ab12cd34ef"},
      {"mysql password glued to -p", "mysql -uroot -prootpw12345 app", "mysql -uroot -p‹redacted:password› app"},
      {"mysqldump quoted password", "mysqldump -h db -p\"s3cr3t!\" app", "mysqldump -h db -p\"‹redacted:password›\" app"},
      {"mysql -p alone prompts for it", "mysql -uroot -p appdb", "mysql -uroot -p appdb"},
      {"sshpass password", "sshpass -p 'pw12x' ssh host", "sshpass -p '‹redacted:password›' ssh host"},
      {"-p of other commands", "mkdir -p build/out && ssh -p 2222 host", "mkdir -p build/out && ssh -p 2222 host"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redact(c.input), c.expected) << c.name;
  }
}

// Tool output reaches the exports JSON-escaped or URL-encoded, so a key
// often follows a letter of an escape, "_", a digit or a CJK character.
TEST(RedactTest, EveryKindAfterAWordCharacter) {
  const std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9";
  const Case kinds[] = {
      {"private-key", "-----BEGIN PRIVATE KEY-----\nx\n-----END PRIVATE KEY-----", "‹redacted:private-key›"},
      {"anthropic-key", "sk-ant-api03-" + alnum(24), "‹redacted:anthropic-key›"},
      {"openai-key", "sk-proj-" + alnum(30), "‹redacted:openai-key›"},
      {"github-token", "ghp_" + alnum(36), "‹redacted:github-token›"},
      {"github fine-grained", "github_pat_11ABC_" + alnum(50), "‹redacted:github-token›"},
      {"aws-key", "AKIAIOSFODNN7EXAMPLE", "‹redacted:aws-key›"},
      {"slack-token", "xoxb-1234567890-abcdef", "‹redacted:slack-token›"},
      {"google-key", "AIza" + alnum(35), "‹redacted:google-key›"},
      {"xai-key", "xai-" + alnum(40), "‹redacted:xai-key›"},
      {"groq-key", "gsk_" + alnum(40), "‹redacted:groq-key›"},
      {"stripe-key", "sk_live_" + alnum(24), "‹redacted:stripe-key›"},
      {"gitlab-token", "glpat-" + alnum(20), "‹redacted:gitlab-token›"},
      {"huggingface-token", "hf_" + alnum(34), "‹redacted:huggingface-token›"},
      {"npm-token", "npm_" + alnum(36), "‹redacted:npm-token›"},
      {"jwt", jwt, "‹redacted:jwt›"},
      {"bearer", "Bearer " + alnum(40), "Bearer ‹redacted:bearer›"},
      {"basic-auth", "Authorization: Basic dXNlcjpwYXNzd29yZA==", "Authorization: Basic ‹redacted:basic-auth›"},
      {"password option", "mysql --password=hunter2x", "mysql --password=‹redacted:password›"},
      {"password option first", "--password=hunter2x", "--password=‹redacted:password›"},
      {"mysql -p", "mysql -uroot -prootpw12345", "mysql -uroot -p‹redacted:password›"},
      {"url-password", "postgres://admin:s3cret@db", "postgres://admin:‹redacted:url-password›@db"},
      {"secret", "API_KEY=abc123def456", "API_KEY=‹redacted:secret›"},
      {"password variable", "DB_PASS=hunter2hunter2", "DB_PASS=‹redacted:secret›"},
  };
  const std::string neighbours[] = {"\\n", "\\t", "\\u001b", "x_", "7", "%0A", "密钥"};
  for (const Case& kind : kinds) {
    for (const std::string& before : neighbours) {
      // Glued to a word, "--password" is a name the secret rule takes.
      std::string expected = kind.expected;
      if (kind.name == "password option first" && (before == "x_" || before == "7" || before == "密钥")) {
        expected = "--password=‹redacted:secret›";
      }
      EXPECT_EQ(redact(before + kind.input), before + expected) << kind.name << " after " << before;
    }
  }
}

TEST(RedactTest, TextWithoutSecretsIsReturnedItselfNotCopied) {
  std::string text(4096, 'a');
  text += " password: none here, sk- short, Bearer x";
  const std::string before = text;
  const char* data = text.data();
  const std::string out = redact(std::move(text));
  EXPECT_EQ(out, before);
  EXPECT_EQ(out.data(), data);

  // A match that every rule keeps is no reason to copy either.
  std::string masked = "TOKEN=******** and a long tail to leave the small-string buffer";
  const char* masked_data = masked.data();
  EXPECT_EQ(redact(std::move(masked)).data(), masked_data);
}

TEST(RedactTest, InvalidUtf8PassesThroughAroundAReplacement) {
  const std::string input = "\xff\xfe ghp_" + alnum(36) + " \xc3";
  EXPECT_EQ(redact(input), "\xff\xfe ‹redacted:github-token› \xc3");
}

// A begin boundary without an end in a large text: the lazy block must reach
// the end instead of giving up at a backtracking limit.
TEST(RedactTest, UnterminatedKeyBlockInALongText) {
  std::string input = "head -----BEGIN RSA PRIVATE KEY-----\n";
  for (int i = 0; i < 20000; ++i) input += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldY\n";
  EXPECT_EQ(redact(input), "head ‹redacted:private-key›");
}

}  // namespace
}  // namespace lumivore_core::redact
