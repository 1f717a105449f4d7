// Application: what the game asks of the app around it — its version text, opening a web page
// in the system's browser, quitting. The backend is chosen by the entry point; without one,
// pages are only logged and quitting is ignored.
//   Application::OpenURL("https://example.org/privacy");
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lp {

class ApplicationBackend {
 public:
  virtual ~ApplicationBackend() = default;
  virtual std::string Version() const = 0;
  // Hands a checked https address to the system's browser; false when it could not.
  virtual bool OpenURL(const std::string& url) = 0;
  virtual void Quit() = 0;
};

// Keeps every address it is asked to open; for tests and headless runs.
class RecordingApplication final : public ApplicationBackend {
 public:
  std::string Version() const override { return version; }
  bool OpenURL(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  void Quit() override { ++quits; }
  std::string version = "0.0.0";
  std::vector<std::string> opened;
  int quits = 0;
};

namespace Application {
std::string Version();
// Opens an https:// address. Any other address (another scheme, a blank or control character
// in it, nothing after the scheme) is refused with a log line and returns false.
bool OpenURL(std::string_view url);
bool IsOpenableURL(std::string_view url);
void Quit();
void SetBackend(ApplicationBackend* backend);  // not owned; null restores the logging default
}  // namespace Application

}  // namespace lp
