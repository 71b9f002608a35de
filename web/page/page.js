// The page around the game: loading screen, the address's diagnostic options, the runtime's hooks.
//
// Options in the address do what the desktop build's switches do:
//   ?trwtest           -trwtest            the scripted check run
//   ?selftest=NAME     --selftest NAME     one self-check routine
//   ?fixedstep         --fixed-step        every frame advances exactly 1/60 s
//   ?stats=URL         --stats-endpoint URL where the statistics records go
//   ?exitwhendone      --exit-when-done    stop the loop when a diagnostic run ends
(function () {
  'use strict';

  function argumentsFromAddress(search) {
    const q = new URLSearchParams(search);
    const args = [];
    if (q.has('trwtest')) args.push('-trwtest');
    if (q.has('selftest')) args.push('--selftest', q.get('selftest') || '');
    if (q.has('fixedstep')) args.push('--fixed-step');
    if (q.has('stats')) args.push('--stats-endpoint', q.get('stats') || '');
    if (q.has('exitwhendone')) args.push('--exit-when-done');
    return args;
  }

  const loading = document.getElementById('loading');
  const bar = document.getElementById('progress');
  const statusLine = document.getElementById('status');
  const canvas = document.getElementById('canvas');

  function showProgress(fraction, text) {
    const pct = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    bar.style.width = pct + '%';
    loading.setAttribute('aria-valuenow', String(pct));
    if (text) statusLine.textContent = text;
  }

  function showError(text) {
    loading.classList.remove('done');
    loading.classList.add('error');
    statusLine.textContent = text;
  }

  // The asset package's loader reports "Downloading data... (loaded/total)".
  function onStatus(text) {
    const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m && Number(m[2]) > 0) showProgress(Number(m[1]) / Number(m[2]), 'Loading…');
    else if (text === 'Running...') showProgress(1, 'Starting…');
  }

  // Swipes, long presses and double taps on the page must not scroll, zoom, select or open menus.
  for (const type of ['touchmove', 'gesturestart', 'dblclick', 'contextmenu', 'selectstart']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  const Module = {
    canvas: canvas,
    arguments: argumentsFromAddress(window.location.search),
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      // The game refused its options (a mistyped address): say so instead of loading for ever.
      if (/^tarrowick: /.test(text) && window.trwFirstFrameMs === undefined) showError(text);
    },
    setStatus: onStatus,
    // Called by the web backend after the first frame is drawn.
    trwFirstFrame: () => {
      // From the start of the page's navigation (performance.now()'s origin) to the first frame drawn.
      window.trwFirstFrameMs = performance.now();
      showProgress(1, '');
      loading.classList.add('done');
      console.log('TRW first frame after ' + Math.round(window.trwFirstFrameMs) + ' ms');
    },
    // Called when a diagnostic run ends the loop.
    trwExit: (status) => {
      window.trwExitStatus = status;
      console.log('TRW exit status ' + status);
    },
    trwShowError: showError,
    onAbort: (what) => showError('The game stopped: ' + what),
    onExit: (status) => {
      window.trwExitStatus = status;
      if (status !== 0) showError('The game could not start (status ' + status + ').');
    },
  };
  window.Module = Module;

  // The package loader first (it hooks into Module before the runtime starts), then the game.
  for (const src of ['tarrowick.data.js', 'tarrowick.js']) {
    const s = document.createElement('script');
    s.src = src;
    s.async = false;
    s.onerror = () => showError('Could not load ' + src + '.');
    document.body.appendChild(s);
  }
})();
