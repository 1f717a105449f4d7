// The page's ad adapter: every ad the game asks for goes through here, to one provider.
//
// A portal plugs its ad SDK in by defining, before the game's script runs,
//
//   window.lipchainAdProvider = {
//     name: 'my portal',
//     // Ask for an ad; report('loaded') or report('loadFailed', code, message).
//     load(kind, placement, report) { ... },
//     // Show the ad loaded for that placement and report what happens, in order:
//     // 'started', 'clicked' (any number of times), 'ended' (watched to the end), 'rewarded'
//     // (a rewarded ad watched to the end: the game pays), 'closed'; or 'failed' (code, message)
//     // when it cannot play.
//     show(kind, placement, report) { ... },
//     gameplayStart() { ... },  // optional: the player is playing a run now...
//     gameplayStop() { ... },   // ...and now not (start screen, result panels, an ad, a hidden page)
//   };
//
// `kind` is 'rewarded' or 'interstitial'. Without such a provider the adapter uses the game's
// built-in test ad service (unless the page asked for ?ads=off). While an ad shows the game's
// sound is muted and its clock stands still; the adapter restores the sound when the ad has
// closed or failed.
Module.lpAds = (function () {
  const KINDS = ['rewarded', 'interstitial'];
  const NONE = 0, BUILTIN = 1, PORTAL = 2;
  const states = [new Map(), new Map()];  // per kind: placement -> 'loading' | 'ready'
  let provider = null;
  let showing = null;  // { kind, placement } from show until closed or failed
  let playing = false;  // the game's own view: a run is on and the page is in front
  let gameplay = false;  // what the provider was last told
  // What went through, for people reading the console and for the page's tests.
  const record = { provider: 'none', events: [], notices: [], muted: false };

  function toGame(kind, event, placement, code, message) {
    Module.ccall('lp_web_ad_event', null, ['number', 'string', 'string', 'number', 'string'],
      [kind, event, placement || '', code | 0, message || '']);
  }

  function mute(on) {
    record.muted = on;
    if (Module.lpAudioMute) Module.lpAudioMute(on);
  }

  function tellGameplay() {
    const now = playing && !showing;
    if (now === gameplay) return;
    gameplay = now;
    record.notices.push(now ? 'start' : 'stop');
    try {
      const call = now ? provider && provider.gameplayStart : provider && provider.gameplayStop;
      if (call) call.call(provider);
    } catch (e) {
      console.error('ad provider: gameplay notice failed:', e);
    }
  }

  // Every provider event, whichever provider: kept in order, then handed to the game.
  function received(kindIndex, event, placement, code, message) {
    record.events.push([KINDS[kindIndex], event, placement || '']);
    if (record.events.length > 200) record.events.shift();
    const state = states[kindIndex];
    if (event === 'loaded') state.set(placement, 'ready');
    if (event === 'loadFailed') state.delete(placement);
    if (event === 'closed' || event === 'failed') {
      showing = null;
      mute(false);
      tellGameplay();
    }
    toGame(kindIndex, event, placement, code, message);
  }

  function reporter(kindIndex, placement) {
    return (event, code, message) => received(kindIndex, String(event), placement, code, message);
  }

  // The built-in test ad service, in the game's module; its events come back through
  // builtinEvent.
  const builtin = {
    name: 'built-in test ads',
    load(kind, placement) {
      Module.ccall('lp_web_builtin_load', null, ['number', 'string'], [KINDS.indexOf(kind), placement]);
    },
    show(kind, placement) {
      Module.ccall('lp_web_builtin_show', null, ['number', 'string'], [KINDS.indexOf(kind), placement]);
    },
  };

  function portal() {
    const p = typeof window !== 'undefined' ? window.lipchainAdProvider : null;
    if (!p) return null;
    if (typeof p.load !== 'function' || typeof p.show !== 'function') {
      console.error('ad provider: window.lipchainAdProvider needs load() and show(); not used');
      return null;
    }
    return p;
  }

  function guarded(what, kindIndex, placement, failEvent, call) {
    try {
      call();
    } catch (e) {
      console.error('ad provider: ' + what + ' failed:', e);
      received(kindIndex, failEvent, placement, 1, String(e && e.message || e));
    }
  }

  return {
    record,
    // Picks the provider once, at the game's start: NONE, BUILTIN or PORTAL.
    start(builtinWanted) {
      provider = portal();
      if (provider) {
        record.provider = provider.name || 'portal';
        return PORTAL;
      }
      provider = builtinWanted ? builtin : null;
      record.provider = provider ? builtin.name : 'none';
      return provider ? BUILTIN : NONE;
    },
    isReady(kindIndex, placement) { return states[kindIndex].get(placement) === 'ready'; },
    load(kindIndex, placement) {
      if (!provider || states[kindIndex].has(placement)) return;
      states[kindIndex].set(placement, 'loading');
      guarded('load', kindIndex, placement, 'loadFailed',
        () => provider.load(KINDS[kindIndex], placement, reporter(kindIndex, placement)));
    },
    show(kindIndex, placement) {
      if (!provider) return;
      states[kindIndex].delete(placement);  // an ad is shown once
      showing = { kind: KINDS[kindIndex], placement };
      mute(true);
      tellGameplay();
      guarded('show', kindIndex, placement, 'failed',
        () => provider.show(KINDS[kindIndex], placement, reporter(kindIndex, placement)));
    },
    builtinEvent(kindIndex, event, placement, code, message) {
      if (provider === builtin) received(kindIndex, event, placement, code, message);
    },
    showing() { return showing !== null; },
    setPlaying(on) {
      playing = !!on;
      tellGameplay();
    },
  };
})();
