"use strict";
// The page's service worker: keeps this version's files for play without a network. The game's
// files have content-hashed names and never change, so they come from the cache; the page, its
// manifest and this worker are asked of the network first (a new version shows on the next
// visit) and come from the cache when there is no network.
const VERSION = @VERSION@;
const VERSIONED = @FILES@;
const SHELL = ["./", "manifest.webmanifest"];
const CACHE = "knockabout-" + VERSION;

self.addEventListener("install", (event) => {
  // The versioned files are in the browser's HTTP cache already (the page loaded them), so this
  // costs no second download.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL.concat(VERSIONED))).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("knockabout-") && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

const versioned = (url) => VERSIONED.some((name) => url.pathname.endsWith("/" + name));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;  // pings go their own way
  if (versioned(url)) {
    event.respondWith(caches.match(request, { cacheName: CACHE }).then((hit) => hit || fetch(request)));
    return;
  }
  // The page's address may carry options (?autoplay...); offline the page itself answers.
  const shell = url.pathname.endsWith("/") || url.pathname.endsWith("/index.html") ? "./" : request;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok && shell === "./") {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put("./", copy));
    }
    return response;
  }).catch(() => caches.match(shell, { cacheName: CACHE }).then((hit) => hit || Response.error())));
});
