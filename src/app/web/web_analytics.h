// The web build's analytics: each event as the desktop makes it, queued in the browser's
// localStorage and posted with fetch to the collector named by the page (`?collector=URL` or
// `window.lipchainConfig.collector`); an event leaves the queue once its batch is acknowledged,
// and what is left goes out when the page is hidden.
#pragma once

namespace lipchain {

// Installs the service; call once, before the game starts.
void StartWebAnalytics();

}  // namespace lipchain
