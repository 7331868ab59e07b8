// aide.js — les bulles d'aide contextuelle. Tout élément portant data-aide="texte" reçoit un petit
// bouton « ? » qui ouvre sa bulle ; sur quantieme.html, les bulles s'ancrent sur les éléments de la
// page elle-même (table ANCRES). La page n'appelle rien. Ne publie rien. Chargé en defer.
// Les textes sont posés par textContent.
(function (global) {
  'use strict';
  const doc = global.document;
  if (!doc) return;

  // Bulles posées par ce script sur les éléments propres d'une page : [sélecteur, texte].
  const ANCRES = {
    'quantieme.html': [
      ['#bt-agenda', 'Vos affaires mémorisées, avec leurs prochaines échéances, toutes au même endroit.'],
      ['#bt-aide', 'Comment les dates sont calculées, et ce que l’outil ne fait pas.'],
    ],
  };

  // Le « ? » suit son élément : caché avec lui.
  const STYLE = `
[hidden]+.aide-q{display:none}
.aide-q{display:inline-flex;align-items:center;justify-content:center;width:1.4em;height:1.4em;min-height:0;margin-left:4px;padding:0;
border-radius:50%;border:1px solid currentColor;background:none;color:inherit;font:inherit;font-size:.8em;line-height:1;cursor:help;opacity:.7;vertical-align:middle}
.aide-q:hover,.aide-q[aria-expanded="true"]{opacity:1}
.aide-bulle{position:absolute;z-index:2000;max-width:280px;padding:8px 12px;border-radius:10px;font-size:calc(13px*var(--ech,1));line-height:1.45;
background:#16161C;color:#F7F6F2;box-shadow:0 8px 24px rgba(0,0,0,.25)}`;

  let bulle = null;
  let ouvreur = null;

  function fermer() {
    if (bulle) bulle.hidden = true;
    if (ouvreur) ouvreur.setAttribute('aria-expanded', 'false');
    ouvreur = null;
  }

  function montrer(bouton, texte) {
    if (ouvreur === bouton) { fermer(); return; }
    fermer();
    if (!bulle) {
      bulle = doc.createElement('div');
      bulle.className = 'aide-bulle';
      bulle.id = 'aide-bulle';
      bulle.setAttribute('role', 'tooltip');
      doc.body.appendChild(bulle);
    }
    bulle.textContent = texte;
    bulle.hidden = false;
    const r = bouton.getBoundingClientRect();
    const largeur = doc.documentElement.clientWidth;
    const gauche = Math.max(8, Math.min(r.left + global.scrollX, global.scrollX + largeur - 296));
    bulle.style.left = gauche + 'px';
    bulle.style.top = (r.bottom + global.scrollY + 6) + 'px';
    bouton.setAttribute('aria-expanded', 'true');
    bouton.setAttribute('aria-describedby', 'aide-bulle');
    ouvreur = bouton;
  }

  function poser(cible, texte) {
    if (!cible || cible.dataset.aidePosee) return;
    cible.dataset.aidePosee = '1';
    const bouton = doc.createElement('button');
    bouton.type = 'button';
    bouton.className = 'aide-q';
    bouton.textContent = '?';
    bouton.setAttribute('aria-label', 'Aide : ' + texte);
    bouton.setAttribute('aria-expanded', 'false');
    bouton.addEventListener('click', ev => { ev.preventDefault(); ev.stopPropagation(); montrer(bouton, texte); });
    cible.insertAdjacentElement('afterend', bouton);
  }

  function passer() {
    doc.querySelectorAll('[data-aide]').forEach(e => poser(e, e.getAttribute('data-aide')));
    const chemin = (global.location && global.location.pathname) || '';
    for (const [sel, texte] of ANCRES[chemin.slice(chemin.lastIndexOf('/') + 1)] || []) {
      poser(doc.querySelector(sel), texte);
    }
  }

  function demarrer() {
    const style = doc.createElement('style');
    style.textContent = STYLE;
    doc.head.appendChild(style);
    passer();
    doc.addEventListener('click', ev => { if (bulle && !bulle.contains(ev.target)) fermer(); });
    doc.addEventListener('keydown', ev => { if (ev.key === 'Escape') fermer(); });
  }
  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', demarrer);
  else demarrer();
})(typeof window !== 'undefined' ? window : globalThis);
