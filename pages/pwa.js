// pwa.js — inscrit le service worker de l'édition web (sw.js) une fois la page chargée, seulement en
// http(s), avec un navigateur qui les offre, et hors de l'application de bureau. Ne publie rien.
// Un échec d'inscription est ignoré : l'édition web marche alors en ligne seulement.
(function (global) {
  'use strict';
  if (!global.navigator || !('serviceWorker' in global.navigator)) return;
  if (!/^https?:$/.test(global.location.protocol)) return;
  if (global.ordalisNatif) return;
  global.addEventListener('load', () => {
    try {
      global.navigator.serviceWorker.register('sw.js').catch(() => {});
    } catch (e) { /* refusé : en ligne seulement */ }
  });
})(typeof window !== 'undefined' ? window : globalThis);
