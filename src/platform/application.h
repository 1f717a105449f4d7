// The application as the game sees it: its version text, opening a web page in the system's
// browser, quitting. The backend for pages and quitting is chosen by the entry point; without
// one, pages are only logged and quitting is ignored.
//   std::string v = lp::Application::Version();  // "0.1.0"
//   lp::Application::OpenURL("https://example.org/privacy");
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lp {

class ApplicationBackend {
 public:
  virtual ~ApplicationBackend() = default;
  // Hands a checked https address to the system's browser; false when it could not.
  virtual bool OpenURL(const std::string& url) = 0;
  virtual void Quit() = 0;
};

// Keeps every address it is asked to open; for tests and headless runs.
class RecordingApplication final : public ApplicationBackend {
 public:
  bool OpenURL(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  void Quit() override { ++quits; }
  std::vector<std::string> opened;
  int quits = 0;
};

namespace Application {
const std::string& Version();          // the build's version, unless SetVersion replaced it
void SetVersion(std::string version);  // for tests and builds that stamp their own
// Opens an https:// address. Any other address (another scheme, a blank or control character
// in it, nothing after the scheme) is refused with a log line and returns false.
bool OpenURL(std::string_view url);
bool IsOpenableURL(std::string_view url);
void Quit();
void SetBackend(ApplicationBackend* backend);  // not owned; null restores the logging default
}  // namespace Application

}  // namespace lp
