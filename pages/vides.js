// vides.js — illustre les états vides (.empty-state, et .acc-demarrage dans Zezevovovo) avec l'image
// de l'outil, img/vides/<outil>-jour.webp ou -nuit.webp ; repasse 80 ms après chaque changement.
// Un message « aucun résultat » reste sans image. Ne publie rien. Chargé en defer.
// Ajoute une <img> et change son attribut src, jamais innerHTML.
(function (global) {
  'use strict';
  const doc = global.document;
  if (!doc || typeof global.MutationObserver !== 'function') return;

  const OUTILS = {
    'flashcards.html': 'memo', 'fiches-arret.html': 'arret', 'codes.html': 'codes',
    'considerant.html': 'considerant', 'diligences.html': 'diligences', 'quantieme.html': 'quantieme',
  };
  const SANS_RESULTAT = /aucun(e)? r[ée]sultat|rien (n'a été |n’a été )?trouv|aucune correspondance|ne correspond|pas de r[ée]sultat/i;

  const chemin = (global.location && global.location.pathname) || '';
  const page = chemin.slice(chemin.lastIndexOf('/') + 1);
  const outil = OUTILS[page] || null;
  if (!outil) return;
  const selecteur = outil === 'diligences' ? '.empty-state, .acc-demarrage' : '.empty-state';

  // Zezevovovo est sombre sauf sous body.light ; les autres outils sont clairs sauf sous body.sombre.
  function nuit() {
    const b = doc.body;
    return outil === 'diligences' ? !b.classList.contains('light') : b.classList.contains('sombre');
  }

  function source() { return 'img/vides/' + outil + (nuit() ? '-nuit' : '-jour') + '.webp'; }

  function illustrer() {
    const src = source();
    doc.querySelectorAll(selecteur).forEach(zone => {
      let image = zone.querySelector(':scope > img.vide-image');
      if (SANS_RESULTAT.test(zone.textContent)) { if (image) image.remove(); return; }
      if (!image) {
        image = doc.createElement('img');
        image.className = 'vide-image';
        image.alt = '';
        image.setAttribute('aria-hidden', 'true');
        image.decoding = 'async';
        zone.insertBefore(image, zone.firstChild);
      }
      if (image.getAttribute('src') !== src) image.setAttribute('src', src);
    });
  }

  let minuterie = null;
  function plusTard() { clearTimeout(minuterie); minuterie = setTimeout(illustrer, 80); }

  function estAMoi(n) { return n.nodeType === 1 && n.classList.contains('vide-image'); }

  function demarrer() {
    illustrer();
    new global.MutationObserver(enr => {
      // Nos propres images (ajout, retrait, src) ne relancent pas le passage.
      const utile = enr.some(e => e.type === 'attributes'
        ? e.target === doc.body
        : ![...e.addedNodes, ...e.removedNodes].every(estAMoi));
      if (utile) plusTard();
    }).observe(doc.body, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ['class'] });
  }
  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', demarrer);
  else demarrer();
})(typeof window !== 'undefined' ? window : globalThis);
