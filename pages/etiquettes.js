// etiquettes.js — donne un nom accessible aux champs qui n'en ont pas (texte voisin de 40 caractères
// au plus, ou première option d'une liste), relie les étiquettes à leurs champs, rend focalisables les
// zones qui défilent ; revoit ce qui a été ajouté 300 ms après chaque changement de la page.
// Publie tournerFocus (le Tab des fenêtres modales). Chargé en defer. Attributs seulement, jamais innerHTML.
(function (global) {
  'use strict';
  const doc = global.document;

  // Tab et Maj+Tab dans une fenêtre modale : le focus tourne parmi ce qui s'y focalise (la boîte
  // elle-même quand rien ne s'y focalise) sans jamais passer derrière. `ev` est la touche Tab.
  global.tournerFocus = function (ev, boite) {
    ev.preventDefault();
    const liste = [...boite.querySelectorAll('input, button, [href], select, textarea, [tabindex]:not([tabindex="-1"])')]
      .filter((el) => !el.disabled && el.getClientRects().length);
    if (!liste.length) { boite.focus(); return; }
    const i = liste.indexOf(boite.ownerDocument.activeElement);
    const pas = ev.shiftKey ? -1 : 1;
    const suivant = i < 0 ? (ev.shiftKey ? liste.length - 1 : 0) : (i + pas + liste.length) % liste.length;
    liste[suivant].focus();
  };

  if (!doc || typeof global.MutationObserver !== 'function') return;

  const CHAMPS = 'input:not([type="hidden"]):not([type="submit"]):not([type="button"]):not([type="reset"]):not([type="image"]), select, textarea';
  const MAX = 40;

  function propre(t) { return String(t || '').replace(/\s+/g, ' ').trim(); }

  function aUnNom(champ) {
    if (propre(champ.getAttribute('aria-label')) || champ.getAttribute('aria-labelledby')) return true;
    if (champ.labels && [...champ.labels].some(l => propre(l.textContent))) return true;
    return !!propre(champ.getAttribute('title'));
  }

  // Le texte juste avant le champ (nœud de texte ou élément frère), sinon celui de son parent.
  function texteVoisin(champ) {
    let n = champ.previousSibling;
    while (n && n.nodeType === 3 && !propre(n.data)) n = n.previousSibling;
    if (n && (n.nodeType === 3 || (n.nodeType === 1 && !n.matches(CHAMPS)))) {
      const t = propre(n.textContent);
      if (t && t.length <= MAX) return t;
    }
    const parent = champ.parentElement;
    if (parent && parent.querySelectorAll(CHAMPS).length === 1) {
      const t = propre(parent.textContent);
      if (t && t.length <= MAX) return t;
    }
    return '';
  }

  function nommer(champ) {
    if (aUnNom(champ)) return;
    let nom = texteVoisin(champ);
    if (!nom && champ.tagName === 'SELECT' && champ.options.length) nom = propre(champ.options[0].textContent).slice(0, MAX);
    if (!nom) nom = propre(champ.getAttribute('placeholder')).slice(0, MAX);
    if (nom) { champ.setAttribute('aria-label', nom); champ.setAttribute('data-etiquette-auto', ''); }
  }

  let compteur = 0;
  // Une étiquette sans « for » qui n'enveloppe aucun champ désigne le champ qui la suit.
  function relier(label) {
    if (label.htmlFor || label.querySelector(CHAMPS)) return;
    let suivant = label.nextElementSibling;
    if (suivant && !suivant.matches(CHAMPS)) suivant = null;
    if (!suivant) return;
    if (!suivant.id) suivant.id = 'champ-auto-' + (++compteur);
    label.htmlFor = suivant.id;
  }

  function focaliser(zone) {
    if (zone.hasAttribute('tabindex') || zone.matches('a[href], button, input, select, textarea, body, html')) return;
    const s = global.getComputedStyle(zone);
    const defile = (zone.scrollHeight > zone.clientHeight + 1 && /auto|scroll/.test(s.overflowY))
      || (zone.scrollWidth > zone.clientWidth + 1 && /auto|scroll/.test(s.overflowX));
    if (!defile) return;
    zone.setAttribute('tabindex', '0');
    zone.setAttribute('data-etiquette-auto', '');
  }

  // Les éléments d'un dessin SVG ne défilent pas et n'ont pas de champ : un graphe en compte des
  // milliers, sautés sans lire leur géométrie.
  const SVG = 'http://www.w3.org/2000/svg';
  const deborde = (e) => e.namespaceURI !== SVG
    && (e.scrollHeight > e.clientHeight + 1 || e.scrollWidth > e.clientWidth + 1);
  function zonesDe(racine) {
    if (deborde(racine)) focaliser(racine);
    racine.querySelectorAll('*').forEach(e => {
      if (deborde(e)) focaliser(e);
    });
  }

  function passer() {
    doc.querySelectorAll('label').forEach(relier);
    doc.querySelectorAll(CHAMPS).forEach(nommer);
    zonesDe(doc.body);
  }

  // Après un changement, seuls les sous-arbres ajoutés (et les éléments qui les contiennent, qui
  // peuvent s'être mis à défiler) sont revus : relire toute la page à chaque liste redessinée
  // bloquait la fenêtre plus d'une seconde à l'échelle d'un vrai portefeuille.
  let ajouts = new Set();
  function passerAjouts() {
    const racines = [...ajouts].filter(n => n.isConnected);
    ajouts = new Set();
    const vus = new Set();
    for (const n of racines) {
      if (n.nodeType === 1) {
        if (n.matches('label')) relier(n);
        n.querySelectorAll('label').forEach(relier);
        const avant = n.previousElementSibling;
        if (avant && avant.matches('label')) relier(avant);
        if (n.matches(CHAMPS)) nommer(n);
        n.querySelectorAll(CHAMPS).forEach(nommer);
        zonesDe(n);
      }
      for (let p = n.parentElement; p && p !== doc.documentElement && !vus.has(p); p = p.parentElement) {
        vus.add(p);
        if (deborde(p)) focaliser(p);
      }
    }
  }

  let minuterie = null;
  function demarrer() {
    passer();
    // Seuls les ajouts et retraits relancent : nos écritures d'attributs ne reviennent pas ici.
    new global.MutationObserver((changements) => {
      for (const c of changements) for (const n of c.addedNodes) ajouts.add(n.nodeType === 1 ? n : c.target);
      clearTimeout(minuterie);
      minuterie = setTimeout(passerAjouts, 300);
    }).observe(doc.body, { childList: true, subtree: true });
  }
  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', demarrer);
  else demarrer();
})(typeof window !== 'undefined' ? window : globalThis);
