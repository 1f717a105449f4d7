/*
 * Runs the launch: the consent query and the two services come first, then one clock reading is
 * stamped under two preference keys, then the play scene is requested. A stamp is stored as
 * decimal text of a packed 64-bit number, while the log gets a readable local time.
 */
#include "services/Prepare.h"

#include <cstdio>
#include <ctime>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene_loader.h"
#include "services/SDKManager.h"
#include "vocab/GameKeys.h"
#include "vocab/Scenes.h"

std::function<std::chrono::system_clock::time_point()> Prepare::clock = [] {
  return std::chrono::system_clock::now();
};

namespace {

// 100 ns ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochTicks = 621355968000000000;
constexpr uint64_t kLocalKind = uint64_t{1} << 63;
constexpr int64_t kTicksWrap = int64_t{1} << 62;

void Mark(const char* key, const char* logText, std::chrono::system_clock::time_point now) {
  lp::Prefs::SetString(key, std::to_string(Prepare::PackLocalTime(now)));
  lp::Debug::Log(logText + Prepare::DisplayTime(now));
}

}  // namespace

int64_t Prepare::PackLocalTime(std::chrono::system_clock::time_point when) {
  const auto sinceUnix =
      std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
  // The division drops anything finer than 100 ns: one second after 1970 is 1,000,000,000 ns, so
  // 10,000,000 ticks are added.
  int64_t ticks = kUnixEpochTicks + sinceUnix / 100;
  if (ticks < 0) ticks += kTicksWrap;
  // The top bit is set in unsigned arithmetic. Read back as int64_t the value is negative, so the
  // stored text starts with a minus sign.
  return static_cast<int64_t>(static_cast<uint64_t>(ticks) | kLocalKind);
}

std::string Prepare::DisplayTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Hours 0 and 12 both show as 12, and 13 becomes 1.
  const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[96];
  std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d:%02d %s", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, hour12, local.tm_min, local.tm_sec,
                local.tm_hour < 12 ? "AM" : "PM");
  return text;
}

void Prepare::FirstLoginMark() { FirstLoginMark(clock()); }

void Prepare::FirstLoginMark(std::chrono::system_clock::time_point now) {
  // An existing key ends the call before anything is written or logged, so the first value
  // survives later launches.
  if (lp::Prefs::HasKey(GameKeys::FIRST_LOGIN_TIME)) return;
  Mark(GameKeys::FIRST_LOGIN_TIME, "Saving first login time:", now);
}

void Prepare::LoginMark() { LoginMark(clock()); }

void Prepare::LoginMark(std::chrono::system_clock::time_point now) {
  Mark(GameKeys::LOGIN_TIME, "Saving login time:", now);
}

void Prepare::Start() {
  SDKManager::GetGDPR();
  SDKManager::AdSdkInit();
  SDKManager::AnalyticsInit();
  const auto now = clock();
  FirstLoginMark(now);
  LoginMark(now);
  lp::Engine::Get().LoadScene(Scenes::PLAY_SCENE);
}

LP_REGISTER_COMPONENT(Prepare);
