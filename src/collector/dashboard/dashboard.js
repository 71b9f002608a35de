// The collector's dashboard: reads /api/summary and draws it with Chart.js (served by the collector itself).
// A token given in the address as #token=... is sent as "Authorization: Bearer ..." and never leaves the page
// otherwise (the part after # is not sent to any server).
(function () {
  'use strict';

  const palette = ['#e4572e', '#29335c', '#f3a712', '#669bbc', '#a8c686', '#8f2d56', '#00a6a6', '#7c6a0a'];
  const charts = {};
  const token = new URLSearchParams(window.location.hash.slice(1)).get('token');
  const daysSelect = document.getElementById('days');
  const statusLine = document.getElementById('status');

  function setStatus(text, isError) {
    statusLine.textContent = text;
    statusLine.classList.toggle('error', Boolean(isError));
  }

  function percent(share) {
    return (share * 100).toFixed(1) + ' %';
  }

  function draw(id, type, labels, data, options) {
    const config = {
      type: type,
      data: {
        labels: labels,
        datasets: [{
          data: data,
          backgroundColor: type === 'bar' || type === 'line' ? palette[Object.keys(charts).length % palette.length]
                                                             : palette.slice(0, data.length),
          borderColor: type === 'line' ? palette[1] : undefined,
          fill: false,
          tension: 0.2,
        }],
      },
      options: Object.assign({
        responsive: true,
        maintainAspectRatio: false,
        animation: false,
        plugins: { legend: { display: type === 'doughnut' } },
      }, options || {}),
    };
    if (charts[id]) {
      charts[id].data = config.data;
      charts[id].update();
    } else {
      charts[id] = new Chart(document.getElementById(id), config);
    }
  }

  function shareChart(id, shares, names) {
    const keys = Object.keys(shares);
    draw(id, 'doughnut', keys.map((k) => (names && names[k] ? names[k] : k) + ' ' + percent(shares[k])),
      keys.map((k) => shares[k]));
  }

  function render(s) {
    document.getElementById('games').textContent = String(s.games);
    document.getElementById('p50').textContent = String(s.score.p50);
    document.getElementById('p90').textContent = String(s.score.p90);
    document.getElementById('p99').textContent = String(s.score.p99);
    document.getElementById('max').textContent = String(s.score.max);
    draw('chart-scores', 'bar', s.scoreHistogram.map((b) => b.from + '–' + (b.to - 1)),
      s.scoreHistogram.map((b) => b.games));
    draw('chart-days', 'line', s.gamesPerDay.map((d) => d.day), s.gamesPerDay.map((d) => d.games),
      { scales: { y: { beginAtZero: true, ticks: { precision: 0 } } } });
    shareChart('chart-endings', s.endReason, { bomb: 'bomb', misses: 'three misses' });
    shareChart('chart-languages', s.lang, { zh: 'simplified Chinese', hant: 'traditional Chinese', en: 'English' });
    shareChart('chart-platforms', s.platform, { apk: 'app', web: 'web page' });
    draw('chart-durations', 'bar', s.durationSec.map((b) => (b.to === undefined ? b.from + '+' : b.from + '–' + (b.to - 1))),
      s.durationSec.map((b) => b.games));
    draw('chart-combos', 'bar', s.maxCombo.map((b) => (b.combo === 0 ? 'none' : b.combo + (b.orMore ? '+' : ''))),
      s.maxCombo.map((b) => b.games));
  }

  async function load() {
    setStatus('Loading…');
    const headers = token ? { Authorization: 'Bearer ' + token } : {};
    try {
      const response = await fetch('/api/summary?days=' + encodeURIComponent(daysSelect.value), { headers });
      const body = await response.json();
      if (!response.ok) throw new Error(body.error || response.statusText);
      render(body);
      window.trwDashboard = { summary: body, charts: Object.keys(charts) };
      setStatus(body.from + ' to ' + body.to + ' (UTC)');
      document.body.dataset.loaded = 'true';
    } catch (e) {
      setStatus('Cannot load the figures: ' + e.message, true);
    }
  }

  daysSelect.addEventListener('change', load);
  load();
})();
