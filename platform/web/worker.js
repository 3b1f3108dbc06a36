// The service worker keeps the site for the next visit (sw.js.in); it is
// asked for after the first frame, so it never competes with the start.
export function registerWorker() {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register("sw.js").catch(() => {});
}
