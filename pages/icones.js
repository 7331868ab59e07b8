// icones.js — remplace les caractères servant d'icônes (▾ ↗ → ← ↶ ↷ ★ ☆ ⌕ ✓ × ⋯) par des icônes au
// trait, de la couleur du texte, dans les boutons, les liens et les marqueurs, ajouts ultérieurs compris.
// Publie : window.OrdalisIcone(nom, classe) → un élément <svg>. Chargé en defer.
// Ne touche qu'aux nœuds de texte et aux attributs, jamais à innerHTML : un texte échappé reste du texte.
(function (global) {
  'use strict';
  const SVG = 'http://www.w3.org/2000/svg';
  const TRACES = {
    'chevron-bas': 'M6 9l6 6 6-6',
    'externe': 'M7 17L17 7M9 7h8v8',
    'fleche-droite': 'M5 12h14M13 6l6 6-6 6',
    'fleche-gauche': 'M19 12H5M11 6l-6 6 6 6',
    'annuler': 'M9 14L4 9l5-5M4 9h10a6 6 0 0 1 0 12h-3',
    'retablir': 'M15 14l5-5-5-5M20 9H10a6 6 0 0 0 0 12h3',
    'etoile': 'M12 3l2.8 5.7 6.2.9-4.5 4.4 1 6.2L12 17.3l-5.5 2.9 1-6.2L3 9.6l6.2-.9z',
    'etoile-pleine': 'M12 3l2.8 5.7 6.2.9-4.5 4.4 1 6.2L12 17.3l-5.5 2.9 1-6.2L3 9.6l6.2-.9z',
    'loupe': 'M11 4a7 7 0 1 0 0 14a7 7 0 1 0 0-14zM20 20l-4-4',
    'coche': 'M5 12l5 5 9-10',
    'croix': 'M6 6l12 12M18 6L6 18',
    'points': 'M5 12h.01M12 12h.01M19 12h.01',
  };
  const CARACTERES = {
    '▾': 'chevron-bas', '↗': 'externe', '→': 'fleche-droite', '←': 'fleche-gauche',
    '↶': 'annuler', '↷': 'retablir', '★': 'etoile-pleine', '☆': 'etoile',
    '⌕': 'loupe', '✓': 'coche', '×': 'croix', '⋯': 'points',
  };
  // Nom accessible d'un bouton dont l'icône était tout le texte.
  const NOMS = {
    'croix': 'Fermer', 'points': 'Plus d’actions', 'loupe': 'Rechercher', 'coche': 'Valider',
    'annuler': 'Annuler', 'retablir': 'Rétablir', 'etoile': 'Marquer', 'etoile-pleine': 'Retirer la marque',
    'fleche-gauche': 'Retour', 'fleche-droite': 'Suivant', 'chevron-bas': 'Déplier', 'externe': 'Ouvrir',
  };
  const MOTIF = /[▾↗→←↶↷★☆⌕✓×⋯]/;
  const HOTES = 'button, a, summary, [role="button"], [role="tab"], [role="menuitem"], .badge, .marqueur, .puce';
  const EXCLUS = 'script, style, textarea, input, select, option, code, pre, svg, [contenteditable=""], [contenteditable="true"], [data-sans-icones]';

  function OrdalisIcone(nom, classe) {
    const d = TRACES[nom];
    if (!d) return null;
    const doc = global.document;
    const svg = doc.createElementNS(SVG, 'svg');
    svg.setAttribute('viewBox', '0 0 24 24');
    svg.setAttribute('width', '1em');
    svg.setAttribute('height', '1em');
    svg.setAttribute('aria-hidden', 'true');
    svg.setAttribute('focusable', 'false');
    svg.setAttribute('class', 'oi oi-' + nom + (classe ? ' ' + classe : ''));
    const p = doc.createElementNS(SVG, 'path');
    p.setAttribute('d', d);
    p.setAttribute('fill', nom === 'etoile-pleine' ? 'currentColor' : 'none');
    p.setAttribute('stroke', 'currentColor');
    p.setAttribute('stroke-width', nom === 'points' ? '3' : '2');
    p.setAttribute('stroke-linecap', 'round');
    p.setAttribute('stroke-linejoin', 'round');
    svg.appendChild(p);
    return svg;
  }

  function dansHote(texte) {
    const parent = texte.parentElement;
    if (!parent || parent.closest(EXCLUS)) return null;
    return parent.closest(HOTES);
  }

  // Coupe le nœud de texte autour de chaque caractère-icône et glisse l'icône à sa place.
  function remplacer(texte) {
    const hote = dansHote(texte);
    if (!hote) return;
    const valeur = texte.data;
    const seul = hote.textContent.trim().length === 1;
    const morceaux = [];
    let debut = 0;
    for (let i = 0; i < valeur.length; i++) {
      const nom = CARACTERES[valeur[i]];
      if (!nom) continue;
      if (i > debut) morceaux.push(global.document.createTextNode(valeur.slice(debut, i)));
      morceaux.push(OrdalisIcone(nom));
      debut = i + 1;
      if (seul && !hote.hasAttribute('aria-label') && !hote.hasAttribute('title')) {
        hote.setAttribute('aria-label', NOMS[nom]);
      }
    }
    if (!morceaux.length) return;
    if (debut < valeur.length) morceaux.push(global.document.createTextNode(valeur.slice(debut)));
    texte.replaceWith(...morceaux);
  }

  function parcourir(racine) {
    if (!racine) return;
    if (racine.nodeType === 3) { if (MOTIF.test(racine.data)) remplacer(racine); return; }
    if (racine.nodeType !== 1 && racine.nodeType !== 9) return;
    const doc = global.document;
    const marcheur = doc.createTreeWalker(racine, 4, {
      acceptNode: n => (MOTIF.test(n.data) ? 1 : 3),
    });
    const trouves = [];
    while (marcheur.nextNode()) trouves.push(marcheur.currentNode);
    trouves.forEach(remplacer);
  }

  global.OrdalisIcone = OrdalisIcone;
  const doc = global.document;
  if (!doc || typeof global.MutationObserver !== 'function') return;

  function demarrer() {
    parcourir(doc.body);
    // Les icônes posées ici ne contiennent aucun caractère-icône : repasser dessus ne change rien.
    new global.MutationObserver(enregistrements => {
      for (const e of enregistrements) {
        if (e.type === 'characterData') parcourir(e.target);
        else e.addedNodes.forEach(parcourir);
      }
    }).observe(doc.body, { childList: true, subtree: true, characterData: true });
  }
  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', demarrer);
  else demarrer();
})(typeof window !== 'undefined' ? window : globalThis);
