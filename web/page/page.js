// The page around the game: the loading screen, the address's diagnostic options, the downloads and their retry,
// the page's language, the offline worker and the events a portal's wrapper listens to.
//
// Options in the address do what the desktop build's switches do:
//   ?trwtest           -trwtest            the scripted check run
//   ?selftest=NAME     --selftest NAME     one self-check routine
//   ?fixedstep         --fixed-step        every frame advances exactly 1/60 s
//   ?stats=URL         --stats-endpoint URL where the statistics records go
//   ?exitwhendone      --exit-when-done    stop the loop when a diagnostic run ends
//
// Without stats= the records go where <meta name="trw-stats"> says (a path means the page's own host); when that is
// empty too, to the endpoint the game was built with, which for the web is none: the record is only logged.
//
// Events, dispatched on window (and posted to the parent window when the page is framed, as
// {source: 'tarrowick', type, detail}):
//   tarrowick:ready      the first frame is on screen
//   tarrowick:gamestart  a game has begun
//   tarrowick:gameover   a game has ended; detail is its statistics record ({score, sliced, maxCombo, ...})
//   tarrowick:pause      the game was paused (by the player, or because the page was hidden)
//   tarrowick:resume     the game goes on
//   tarrowick:mute       detail {muted: true|false}
//   tarrowick:language   detail {lang: 'zh'|'hant'|'en'}
(function () {
  'use strict';

  // The page's own texts, in the game's three languages (the title is the game's own).
  const Texts = {
    zh: {
      tag: 'zh-Hans', title: '《塔洛维克：头头是刀》', loading: '加载中…', starting: '启动中…',
      failed: '游戏文件下载失败，请检查网络后重试。', retry: '重试',
    },
    hant: {
      tag: 'zh-Hant', title: '《塔洛維克：頭頭是刀》', loading: '載入中…', starting: '啟動中…',
      failed: '遊戲檔案下載失敗，請檢查網路後重試。', retry: '重試',
    },
    en: {
      tag: 'en', title: 'Tarrowick: Heads Up!', loading: 'Loading…', starting: 'Starting…',
      failed: 'The game could not be downloaded. Check the connection and try again.', retry: 'Try again',
    },
  };
  const LanguageTags = ['zh', 'hant', 'en'];  // by the game's language code
  const StallMs = 15000;  // a download that receives nothing for this long has failed

  const loading = document.getElementById('loading');
  const bar = document.getElementById('progress');
  const statusLine = document.getElementById('status');
  const retryButton = document.getElementById('retry');
  const canvas = document.getElementById('canvas');

  // ---- language ----
  let lang = 'zh';
  let statusKey = 'loading';  // the status line's text while it is one of the page's own
  function storedLanguage() {
    try {
      const m = /^i:(\d+)$/.exec(localStorage.getItem('TRW_Lang') || '');
      if (m) return LanguageTags[Math.min(2, Number(m[1]))];
    } catch (e) { /* storage refused: the game starts in its default language too */ }
    return 'zh';
  }
  function applyLanguage(tag) {
    lang = Texts[tag] ? tag : 'zh';
    const t = Texts[lang];
    document.documentElement.lang = t.tag;
    document.title = t.title;
    retryButton.textContent = t.retry;
    if (statusKey) statusLine.textContent = t[statusKey];
  }
  applyLanguage(storedLanguage());

  // ---- the address ----
  function statsEndpoint(q) {
    if (q.has('stats')) return q.get('stats') || '';
    const meta = document.querySelector('meta[name="trw-stats"]');
    const configured = meta ? meta.content.trim() : '';
    if (!configured) return null;
    try {
      return new URL(configured, window.location.href).href;
    } catch (e) {
      console.warn('TRW page: the configured statistics address "' + configured + '" is not an address');
      return null;
    }
  }
  function argumentsFromAddress(search) {
    const q = new URLSearchParams(search);
    const args = [];
    if (q.has('trwtest')) args.push('-trwtest');
    if (q.has('selftest')) args.push('--selftest', q.get('selftest') || '');
    if (q.has('fixedstep')) args.push('--fixed-step');
    const stats = statsEndpoint(q);
    if (stats !== null) args.push('--stats-endpoint', stats);
    if (q.has('exitwhendone')) args.push('--exit-when-done');
    return args;
  }

  // ---- the build's files ----
  // make-dist writes the published (hashed) name and size of every file into index.html.
  let build = {};
  try {
    build = JSON.parse(document.getElementById('trw-build').textContent || '{}');
  } catch (e) { /* an unpublished page: the files go by their own names */ }
  const files = build.files || {};
  const sizes = build.sizes || {};
  const locate = (name) => files[name] || name;

  // ---- the loading screen ----
  function showProgress(fraction, key) {
    const pct = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    bar.style.width = pct + '%';
    loading.setAttribute('aria-valuenow', String(pct));
    if (key) {
      statusKey = key;
      statusLine.textContent = Texts[lang][key];
    }
  }
  // An error for the player; with `retry`, the button that tries again.
  function showError(text, retry) {
    statusKey = null;
    loading.classList.remove('done');
    loading.classList.add('error');
    statusLine.textContent = text;
    retryButton.hidden = !retry;
    retryButton.onclick = retry ? () => {
      retryButton.hidden = true;
      loading.classList.remove('error');
      retry();
    } : null;
  }
  function showFailedDownload(retry) {
    showError(Texts[lang].failed, retry);
    statusKey = 'failed';
  }

  // Swipes, long presses and double taps on the page must not scroll, zoom, select or open menus.
  for (const type of ['touchmove', 'gesturestart', 'dblclick', 'contextmenu', 'selectstart']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  // ---- events for a portal's wrapper ----
  function emit(type, detail) {
    if (type === 'language' && detail && detail.lang) applyLanguage(detail.lang);
    window.dispatchEvent(new CustomEvent('tarrowick:' + type, { detail: detail }));
    if (window.parent && window.parent !== window) {
      try {
        window.parent.postMessage({ source: 'tarrowick', type: type, detail: detail }, '*');
      } catch (e) { /* a parent that cannot be reached gets nothing */ }
    }
  }

  // ---- downloads ----
  // The wasm and the asset package are fetched here, not by the runtime, so a failure can be told and retried
  // before anything has started. Bytes received so far count towards the bar.
  const received = {};
  function updateBar() {
    let got = 0, total = 0;
    for (const name of ['tarrowick.wasm', 'tarrowick.data']) {
      got += received[name] || 0;
      total += sizes[name] || received[name] || 1;
    }
    showProgress(got / total);
  }
  // The body of `name` as a stream that counts towards the bar and fails when the transfer stalls or comes short.
  async function openBody(name, fresh) {
    const controller = new AbortController();
    let timer = setTimeout(() => controller.abort(), StallMs);
    const alive = () => {
      clearTimeout(timer);
      timer = setTimeout(() => controller.abort(), StallMs);
    };
    const failed = (e) => {
      clearTimeout(timer);
      received[name] = 0;
      streamErrors[name] = new Error('TRW page: could not download ' + locate(name) + ': ' +
        (e && e.message ? e.message : e));
      return streamErrors[name];
    };
    delete streamErrors[name];
    let response;
    try {
      response = await fetch(locate(name), { signal: controller.signal, cache: fresh ? 'reload' : 'default' });
      if (!response.ok) throw new Error('HTTP ' + response.status);
    } catch (e) {
      throw failed(e);
    }
    const reader = response.body.getReader();
    let length = 0;
    return new ReadableStream({
      async pull(out) {
        try {
          const { done, value } = await reader.read();
          if (done) {
            clearTimeout(timer);
            if (sizes[name] !== undefined && length !== sizes[name])
              throw new Error('received ' + length + ' of ' + sizes[name] + ' bytes');
            out.close();
            return;
          }
          alive();
          length += value.length;
          received[name] = length;
          updateBar();
          out.enqueue(value);
        } catch (e) {
          out.error(failed(e));
        }
      },
      cancel() {
        clearTimeout(timer);
        controller.abort();
      },
    });
  }
  // What reads a body's stream only hears that it failed; the reason is the download's own.
  const streamErrors = {};
  async function consume(name, reading) {
    try {
      return await reading;
    } catch (e) {
      throw streamErrors[name] || e;
    }
  }
  async function download(name, fresh) {
    const body = await openBody(name, fresh);
    return consume(name, new Response(body).arrayBuffer());
  }
  // Runs a script whose bytes were downloaded with the rest (so it did not wait for them to be asked for).
  function runScript(name, bytes) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
      s.onload = resolve;
      s.onerror = () => {
        s.remove();
        reject(new Error('TRW page: could not run ' + locate(name)));
      };
      document.body.appendChild(s);
    });
  }

  let wasmModule = null;  // compiled as soon as its bytes are here
  let packageBytes = null;
  const scripts = {};  // the package loader's and the game's script, by name, once downloaded

  const Module = {
    canvas: canvas,
    arguments: argumentsFromAddress(window.location.search),
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      // The game refused its options (a mistyped address): say so instead of loading for ever.
      if (/^tarrowick: /.test(text) && window.trwFirstFrameMs === undefined) showError(text);
    },
    setStatus: (text) => {
      if (text === 'Running...') showProgress(1, 'starting');
    },
    locateFile: (name, prefix) => (prefix || '') + locate(name),
    // The package loader asks for its bytes, which are already here.
    getPreloadedPackage: () => packageBytes,
    instantiateWasm: (imports, done) => {
      WebAssembly.instantiate(wasmModule, imports).then((instance) => done(instance, wasmModule), (e) => {
        console.error('TRW page: the game could not start: ' + e);
        showError(String(e));
      });
      return {};
    },
    // Called by the web backend after the first frame is drawn.
    engPageFirstFrame: () => {
      // From the start of the page's navigation (performance.now()'s origin) to the first frame drawn.
      window.trwFirstFrameMs = performance.now();
      showProgress(1, null);
      statusKey = null;
      loading.classList.add('done');
      console.log('TRW first frame after ' + Math.round(window.trwFirstFrameMs) + ' ms');
      emit('ready', {});
      registerWorker();
    },
    // Called by the game while it waits for files fetched after the first frame: the bar at `pct` percent, or
    // hidden again (a negative value).
    engPageLoading: (pct) => {
      if (pct < 0) {
        statusKey = null;
        loading.classList.add('done');
        return;
      }
      loading.classList.remove('done');
      showProgress(pct / 100, 'loading');
    },
    // Called when a file fetched after the first frame could not be had. Without the music the game plays on;
    // without a picture or a sound it is not the game, so the player is told, and the retry loads the page again
    // (what did arrive comes from the caches).
    engPageFetchFailed: (url) => {
      if (/(^|\/)assets\/BGM\//.test(url)) return;
      if (typeof Module._eng_page_covered === 'function') Module._eng_page_covered(1);
      showFailedDownload(() => window.location.reload());
    },
    // Called by the game: one of the events listed above, its detail as JSON text.
    engPageHostEvent: (type, detail) => {
      let parsed = {};
      try {
        parsed = detail ? JSON.parse(detail) : {};
      } catch (e) {
        console.warn('TRW page: event ' + type + ' came with unreadable detail');
      }
      emit(type, parsed);
    },
    // Called when a diagnostic run ends the loop.
    engPageExit: (status) => {
      window.trwExitStatus = status;
      console.log('TRW exit status ' + status);
    },
    engPageShowError: (text) => showError(text),
    onAbort: (what) => showError('The game stopped: ' + what),
    onExit: (status) => {
      window.trwExitStatus = status;
      if (status !== 0) showError('The game could not start (status ' + status + ').');
    },
  };
  window.Module = Module;

  // Everything the first frame needs, each file once and all at the same time; a failed one is asked for again
  // (past any cache) when the player presses the button. The runtime starts only when all of it is here.
  const steps = {
    // Compiled while it downloads.
    'tarrowick.wasm': async (fresh) => {
      const body = await openBody('tarrowick.wasm', fresh);
      wasmModule = await consume('tarrowick.wasm', WebAssembly.compileStreaming(
        new Response(body, { headers: { 'Content-Type': 'application/wasm' } })));
    },
    'tarrowick.data': async (fresh) => {
      packageBytes = await download('tarrowick.data', fresh);
    },
    'tarrowick.data.js': async (fresh) => {
      scripts['tarrowick.data.js'] = await download('tarrowick.data.js', fresh);
    },
    'tarrowick.js': async (fresh) => {
      scripts['tarrowick.js'] = await download('tarrowick.js', fresh);
    },
  };
  const done = new Set();
  const ran = new Set();
  async function start(fresh) {
    showProgress(0, 'loading');
    const pending = Object.keys(steps).filter((name) => !done.has(name));
    const results = await Promise.allSettled(pending.map((name) => steps[name](fresh).then(() => done.add(name))));
    const failed = results.filter((r) => r.status === 'rejected');
    for (const r of failed) console.error(r.reason.message);
    try {
      if (failed.length) throw new Error('downloads failed');
      // The package loader first (it hooks into Module before the runtime starts), then the game.
      for (const name of ['tarrowick.data.js', 'tarrowick.js']) {
        if (ran.has(name)) continue;
        await runScript(name, scripts[name]);
        ran.add(name);
      }
    } catch (e) {
      if (e.message !== 'downloads failed') console.error(e.message);
      showFailedDownload(() => start(true));
    }
  }
  start(false);
  openContextEarly();

  // Making the WebGL context is slow in some browsers (a GPU process started, a software rasteriser set up: half a
  // second headless), and it does not need the game: made here while the files download, it is the one the game
  // asks for later (a canvas has one context of a kind; the game's request returns it). So it must be made with
  // exactly the attributes the game asks for (engine/platform/web/WebPlatform.cpp), which the game checks.
  // The canvas gets the size the game will give its drawing buffer first (engine/platform/web/WebPlatform.cpp:
  // the CSS size times the device's pixel ratio, at most 2), so the game finds it sized and does not make the
  // context's buffers again before its first frame.
  function openContextEarly() {
    setTimeout(() => {
      if (window.Module.calledRun) return;  // the game made its own already
      const box = canvas.getBoundingClientRect();
      const device = window.devicePixelRatio > 0 && isFinite(window.devicePixelRatio) ? window.devicePixelRatio : 1;
      const ratio = Math.min(device, 2);
      if (box.width >= 1 && box.height >= 1) {
        canvas.width = Math.floor(box.width * ratio + 0.5);
        canvas.height = Math.floor(box.height * ratio + 0.5);
      }
      canvas.getContext('webgl2', {
        alpha: false, depth: true, stencil: false, antialias: false, premultipliedAlpha: false,
        preserveDrawingBuffer: false, powerPreference: 'default', failIfMajorPerformanceCaveat: false,
      });
    }, 0);
  }

  // ---- offline ----
  // After the first frame, so the worker's downloads never slow the first one down.
  function registerWorker() {
    if (!build.build || !('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('TRW page: no offline copy: ' + e));
  }
})();
