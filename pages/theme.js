// theme.js — le thème de nuit partagé par la suite (clé droit_sombre : "1" nuit, "0" jour,
// absente : celui du système, sans rien écrire). À placer en haut du <body>, sans defer.
// Publie : window.OrdalisTheme { libelle(sombre) }. Attend : donnees.js (localStorage).
// Le bouton #theme-toggle reçoit une icône et le mot du thème vers lequel il bascule.
(function (global) {
  'use strict';
  const CLE = 'droit_sombre';
  const SVG = 'http://www.w3.org/2000/svg';
  const TRACES = {
    soleil: 'M12 8a4 4 0 1 0 0 8a4 4 0 1 0 0-8zM12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4',
    lune: 'M20 14.5A8 8 0 0 1 9.5 4a8 8 0 1 0 10.5 10.5z',
  };

  // Ce qu'affiche le bouton : le thème vers lequel un clic mènerait.
  function libelle(sombre) {
    return sombre
      ? { mot: 'Jour', titre: 'Revenir au thème clair', icone: 'soleil' }
      : { mot: 'Nuit', titre: 'Passer au thème sombre', icone: 'lune' };
  }

  function lireChoix() {
    try {
      const v = global.localStorage.getItem(CLE);
      if (v === '1') return true;
      if (v === '0') return false;
    } catch (e) { /* illisible : le système décide */ }
    return null;
  }

  function systemeSombre() {
    try { return !!global.matchMedia('(prefers-color-scheme: dark)').matches; } catch (e) { return false; }
  }

  function corps() { return global.document && global.document.body; }
  function estSombre() { const b = corps(); return !!(b && b.classList.contains('sombre')); }
  function poser(sombre) { const b = corps(); if (b) b.classList.toggle('sombre', !!sombre); }

  function icone(nom) {
    const svg = global.document.createElementNS(SVG, 'svg');
    svg.setAttribute('viewBox', '0 0 24 24');
    svg.setAttribute('class', 'oi oi-' + nom);
    svg.setAttribute('aria-hidden', 'true');
    svg.setAttribute('width', '1em');
    svg.setAttribute('height', '1em');
    const p = global.document.createElementNS(SVG, 'path');
    p.setAttribute('d', TRACES[nom]);
    p.setAttribute('fill', 'none');
    p.setAttribute('stroke', 'currentColor');
    p.setAttribute('stroke-width', '2');
    p.setAttribute('stroke-linecap', 'round');
    p.setAttribute('stroke-linejoin', 'round');
    svg.appendChild(p);
    return svg;
  }

  function etiqueter(bouton) {
    const l = libelle(estSombre());
    const mot = global.document.createElement('span');
    mot.className = 'theme-mot';
    mot.textContent = l.mot;
    bouton.replaceChildren(icone(l.icone), mot);
    bouton.title = l.titre;
    bouton.setAttribute('aria-label', l.titre);
  }

  function brancher() {
    // Chargé trop tôt (dans l'en-tête), le script n'a pas trouvé le corps : la classe est posée ici.
    if (!appliquee) { poser(choixInitial === null ? systemeSombre() : choixInitial); appliquee = !!corps(); }
    const bouton = global.document.getElementById('theme-toggle');
    if (!bouton || bouton.dataset.themeBranche) return;
    bouton.dataset.themeBranche = '1';
    etiqueter(bouton);
    bouton.addEventListener('click', () => {
      const sombre = !estSombre();
      poser(sombre);
      try { global.localStorage.setItem(CLE, sombre ? '1' : '0'); } catch (e) { /* ignoré */ }
      etiqueter(bouton);
    });
  }

  global.OrdalisTheme = { libelle };
  if (!global.document) return;

  const choix = lireChoix();
  const choixInitial = choix;
  poser(choix === null ? systemeSombre() : choix);
  let appliquee = !!corps();
  // Sans choix enregistré, la page suit le système quand il change.
  if (choix === null && typeof global.matchMedia === 'function') {
    try {
      global.matchMedia('(prefers-color-scheme: dark)').addEventListener('change', ev => {
        if (lireChoix() !== null) return;
        poser(ev.matches);
        const b = global.document.getElementById('theme-toggle');
        if (b && b.dataset.themeBranche) etiqueter(b);
      });
    } catch (e) { /* navigateur ancien : pas de suivi */ }
  }
  if (global.document.readyState === 'loading') global.document.addEventListener('DOMContentLoaded', brancher);
  else brancher();
})(typeof window !== 'undefined' ? window : globalThis);
