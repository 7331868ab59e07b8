// clavier.js — sur les systèmes d'Apple seulement, écrit « ⌘ » à la place de « Ctrl » dans les textes
// et les bulles (title, aria-label, placeholder) de la page, ajouts ultérieurs compris.
// Ne publie rien. Chargé en defer. Nœuds de texte et attributs seulement, jamais innerHTML.
(function (global) {
  'use strict';
  const doc = global.document;
  if (!doc || typeof global.MutationObserver !== 'function') return;

  function surApple() {
    const n = global.navigator || {};
    const plateforme = (n.userAgentData && n.userAgentData.platform) || n.platform || '';
    return /mac|iphone|ipad|ipod/i.test(plateforme) || /Mac OS X|iPhone|iPad/.test(n.userAgent || '');
  }
  if (!surApple()) return;

  const MOTIF = /\bCtrl\b/g;
  const ATTRIBUTS = ['title', 'aria-label', 'placeholder'];
  const EXCLUS = 'script, style, textarea, code, pre, [contenteditable=""], [contenteditable="true"]';

  function texte(n) {
    if (!MOTIF.test(n.data)) return;
    MOTIF.lastIndex = 0;
    if (n.parentElement && n.parentElement.closest(EXCLUS)) return;
    n.data = n.data.replace(MOTIF, '⌘');
  }

  function attributs(e) {
    for (const a of ATTRIBUTS) {
      const v = e.getAttribute(a);
      if (v && /\bCtrl\b/.test(v)) e.setAttribute(a, v.replace(MOTIF, '⌘'));
    }
  }

  function parcourir(racine) {
    if (racine.nodeType === 3) { texte(racine); return; }
    if (racine.nodeType !== 1) return;
    attributs(racine);
    racine.querySelectorAll('[title], [aria-label], [placeholder]').forEach(attributs);
    const marcheur = doc.createTreeWalker(racine, 4);
    const liste = [];
    while (marcheur.nextNode()) liste.push(marcheur.currentNode);
    liste.forEach(texte);
  }

  function demarrer() {
    parcourir(doc.body);
    // Après remplacement, plus aucun « Ctrl » : les changements faits ici ne relancent rien.
    new global.MutationObserver(enr => {
      for (const e of enr) {
        if (e.type === 'characterData') texte(e.target);
        else if (e.type === 'attributes') attributs(e.target);
        else e.addedNodes.forEach(parcourir);
      }
    }).observe(doc.body,
      { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ATTRIBUTS });
  }
  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', demarrer);
  else demarrer();
})(typeof window !== 'undefined' ? window : globalThis);
