// Settings for coi-serviceworker.min.js, loaded next. Its service worker isolates the page
// from the next load on; the script reloads as soon as the worker is found, which can be
// before the worker is active, and a reload that early is not isolated either and reloads
// once more. Here the page reloads once, when the worker is active and will serve it.
window.coi = {
  doReload: (() => {
    let asked = false;
    return () => {
      if (asked) return;
      asked = true;
      navigator.serviceWorker.ready.then(() => window.location.reload());
    };
  })(),
  quiet: true,
};
