// Served from a web server with its manifest beside it, the page keeps
// itself for use offline: its service worker stores every file of the site
// on the first visit and serves them from then on, network or none. Opened
// from disk, or on a server without the rest of the site, it registers
// nothing.
//
// A new version replaces the old one in the store as soon as the worker
// finds it, and is what the page shows the next time it is opened; the
// page now open is never reloaded, so a run goes on undisturbed. The page
// says that a new version is ready, and offers to open it at once.
(function () {
  if (!/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
  if (!document.querySelector('link[rel="manifest"]')) return;
  const workers = navigator.serviceWorker;

  function offerNewVersion() {
    if (document.getElementById('new-version')) return;
    const note = document.createElement('p');
    note.id = 'new-version';
    note.setAttribute('role', 'status');
    note.textContent = 'A new version of this page is ready. It opens the next time you open the page. ';
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Open the new version now';
    button.addEventListener('click', () => location.reload());
    note.append(button);
    document.querySelector('footer').prepend(note);
  }

  // The first worker to take over the page brings nothing new; any later
  // one is a new version.
  let worker = workers.controller;
  workers.addEventListener('controllerchange', () => {
    if (worker) offerNewVersion();
    worker = workers.controller;
  });
  // Registered once the page has loaded, so that storing the site never
  // holds up the first prompt. Without its worker the page still works,
  // online only.
  const register = () => workers.register('service-worker.js').catch(() => {});
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register);
})();
