#include "app/web/web_analytics.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "app/analytics/event_log.h"
#include "platform/analytics.h"

namespace {

// clang-format off
// The install's player id, made at the first visit and kept in localStorage. Returns a malloc'ed
// text (empty when storage is off: a fresh id serves this visit).
EM_JS(char*, lp_analytics_player, (), {
  let id = "";
  try {
    id = localStorage.getItem("lipchain.analytics.player") || "";
    const hex = "0123456789abcdef";
    if (id.length !== 32 || !Array.from(id).every((c) => hex.includes(c))) {
      const bytes = new Uint8Array(16);
      crypto.getRandomValues(bytes);
      id = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
      localStorage.setItem("lipchain.analytics.player", id);
    }
  } catch (e) {
    id = "";
  }
  return stringToNewUTF8(id);
});

// The queue and the uploader, in the page. Batches of the oldest events are posted as text/plain
// (a request the browser sends without a CORS preflight); acknowledged ones, and ones refused
// for good (400), are removed by id. When storage is off or full the queue lives for this visit.
// A hidden page may never come back: what is queued goes out then, kept until acknowledged (a
// keepalive request is limited to 64 KB). The cap keeps the page's saves under the 500 KB that
// portals allow: an event is about 400 bytes as the browser counts it, so 500 events are about
// 200 KB. No line comments inside: the macro makes one line.
EM_JS(void, lp_analytics_init, (const char* playerPtr), {
  const key = "lipchain.analytics.queue";
  const cap = 500;
  const params = new URLSearchParams(location.search);
  const collector = params.get("collector") || (window.lipchainConfig || {}).collector || "";
  const player = UTF8ToString(playerPtr);
  let memory = [];
  const load = () => {
    try { return JSON.parse(localStorage.getItem(key) || "[]"); } catch (e) { return memory; }
  };
  const store = (queue) => {
    memory = queue;
    try { localStorage.setItem(key, JSON.stringify(queue)); } catch (e) {}
  };
  let batchSize = 200, retryMs = 0, busy = false;
  let base = collector;
  while (base.endsWith("/")) base = base.slice(0, -1);
  const post = (events, keepalive) => fetch(base + "/v1/events", {
    method: "POST", body: JSON.stringify({player_id: player, events}), keepalive,
    headers: {"Content-Type": "text/plain"}});
  const forget = (events) => {
    const sent = new Set(events.map((e) => e.event_id));
    store(load().filter((e) => !sent.has(e.event_id)));
  };
  const send = () => {
    const events = load().slice(0, batchSize);
    if (busy || !collector || !events.length) return;
    busy = true;
    post(events, false).then((r) => {
      if (r.status === 200 || r.status === 400 || (r.status === 413 && batchSize === 1)) {
        forget(events);
        retryMs = 0;
        batchSize = 200;
      } else if (r.status === 413) {
        batchSize = Math.max(1, batchSize >> 1);
      } else {
        throw new Error("HTTP " + r.status);
      }
    }).catch(() => {
      retryMs = Math.min(30000, Math.max(250, retryMs * 2));
    }).finally(() => {
      busy = false;
      if (load().length) setTimeout(send, retryMs ? retryMs * (0.5 + Math.random() / 2) : 250);
    });
  };
  Module.lpAnalyticsPush = (json) => {
    const queue = load();
    queue.push(JSON.parse(json));
    if (queue.length > cap) queue.splice(0, queue.length - cap);
    store(queue);
    if (!busy && !retryMs) setTimeout(send, 250);
  };
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState !== "hidden" || !collector) return;
    const events = load().slice(0, 200);
    if (events.length) post(events, true).then((r) => { if (r.status === 200) forget(events); })
        .catch(() => {});
  });
  if (collector) setTimeout(send, 1000);
});

EM_JS(void, lp_analytics_push, (const char* jsonPtr), {
  if (Module.lpAnalyticsPush) Module.lpAnalyticsPush(UTF8ToString(jsonPtr));
});
// clang-format on

}  // namespace

namespace lipchain {

void StartWebAnalytics() {
  char* player = lp_analytics_player();
  const std::string playerId = player ? player : "";
  std::free(player);
  static EventLog service("", playerId);  // no local file: the page's queue is the record
  lp_analytics_init(service.PlayerId().c_str());
  service.SetForward(
      [](const std::string&, const std::string& json) { lp_analytics_push(json.c_str()); });
  lp::Analytics::SetService(&service);
}

}  // namespace lipchain
