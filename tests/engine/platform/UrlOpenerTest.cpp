#include "engine/platform/UrlOpener.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct RecordingLauncher {
  struct Call {
    std::string program;
    std::vector<std::string> args;
  };
  std::vector<Call> calls;
  ProgramLauncher previous;

  RecordingLauncher() {
    previous = setUrlLauncher([this](const std::string& program, const std::vector<std::string>& args) {
      calls.push_back({program, args});
      return true;
    });
  }
  ~RecordingLauncher() { setUrlLauncher(std::move(previous)); }
};

TEST(UrlOpenerTest, ValidatesUrls) {
  struct Case {
    std::string url;
    bool accepted;
  };
  const Case cases[] = {
      {"http://example.com", true},
      {"https://example.com/privacy?lang=en#top", true},
      {"HTTPS://Example.COM/", true},
      {"https://example.com:8443/x", true},
      {"https://[2001:db8::1]:443/", true},
      {"https://play.example.com/store/apps/details?id=com.ludora.snipdrop", true},
      {"https://example.com/a%20b", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"https://?q=1", false},
      {"https://:443/", false},
      {"http:/example.com", false},
      {"https://exa mple.com", false},
      {"https://example.com/a b", false},
      {" https://example.com", false},
      {"https://example.com/\nInjected: line", false},
      {"https://example.com/\r", false},
      {"https://example.com/\t", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/\x7f", false},
      {"https://ex\xc3\xa4mple.com", false},
      {"-https://example.com", false},
      {"--help", false},
      {"https://-example.com", false},
      {"https://user:pass@example.com", false},
      {"https://example.com@evil.test/", false},
      {"https://example.com\\@evil.test/", false},
      {"https://example.com:0/", false},
      {"https://example.com:65536/", false},
      {"https://example.com:http/", false},
      {"https://[zz::1]/", false},
      {"", false},
      {"https://example.com/" + std::string(9000, 'a'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOpenableUrl(c.url), c.accepted) << '"' << c.url << '"';
}

TEST(UrlOpenerTest, LauncherGetsTheUrlAsItsOnlyArgument) {
  RecordingLauncher launcher;
  // Shell metacharacters are harmless as one argv element; they must arrive untouched.
  const std::string url = "https://example.com/?a=1&b=$(reboot);`id`|x'\"";
  EXPECT_TRUE(openUrl(url));
  ASSERT_EQ(launcher.calls.size(), 1u);
  EXPECT_EQ(launcher.calls[0].program, "xdg-open");
  ASSERT_EQ(launcher.calls[0].args.size(), 1u);
  EXPECT_EQ(launcher.calls[0].args[0], url);
}

TEST(UrlOpenerTest, RefusedUrlLogsOneLineAndLaunchesNothing) {
  RecordingLauncher launcher;
  LogCapture log;
  EXPECT_FALSE(openUrl("javascript:alert(1)"));
  EXPECT_FALSE(openUrl("https://example.com/\nforged log line"));
  EXPECT_TRUE(launcher.calls.empty());
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.contains("javascript:alert(1)"));
  // The newline is shown escaped, so the refusal stays one line.
  EXPECT_EQ(log.lines()[1].text.find('\n'), std::string::npos);
  EXPECT_TRUE(log.contains("\\x0a"));
}

TEST(UrlOpenerTest, LauncherFailureIsReturned) {
  ProgramLauncher previous = setUrlLauncher([](const std::string&, const std::vector<std::string>&) { return false; });
  EXPECT_FALSE(openUrl("https://example.com"));
  setUrlLauncher(std::move(previous));
}

TEST(UrlOpenerTest, SpawnDetachedStartsRealProgramsOnly) {
  LogCapture log;
  EXPECT_TRUE(spawnDetached("true", {"one argument"}));
  EXPECT_EQ(log.lines().size(), 0u);
  EXPECT_FALSE(spawnDetached("snipdrop-no-such-program", {"x"}));
  EXPECT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains("snipdrop-no-such-program"));
}

}  // namespace
}  // namespace engine
