// palette.js — la palette de commandes des outils d'étude, de Duzaroduzov et de Dodevozez (Ctrl ou ⌘+K) :
// les actions de la page (tant que leur élément existe), la recherche d'une procédure dans Dodevozez et
// les résultats de la recherche commune (fouille.js, quand la page l'a).
// Publie : window.OrdalisPalette { ouvrir(), fermer(), entrees(requete) }. Chargé en defer.
// Tous les textes sont posés par textContent.
(function (global) {
  'use strict';
  const doc = global.document;
  // Actions propres à une page : [sélecteur du bouton à presser, titre, détail].
  const ACTIONS = {
    'quantieme.html': [
      ['#bt-agenda', 'Voir l\'agenda', 'Toutes les affaires mémorisées'],
      ['#bt-aide', 'Aide de Dodevozez', 'Comment fonctionne le calcul'],
    ],
  };
  const MAX_FOUILLE = 8;

  function page() {
    const chemin = (global.location && global.location.pathname) || '';
    return chemin.slice(chemin.lastIndexOf('/') + 1);
  }

  function normaliser(t) {
    return sansAccents(String(t)).toLowerCase();
  }

  // Les entrées pour une requête : actions présentes et qui correspondent, procédure, recherche commune.
  function entrees(requete) {
    const q = normaliser(requete || '').trim();
    const liste = [];
    for (const [sel, titre, detail] of ACTIONS[page()] || []) {
      const cible = doc.querySelector(sel);
      if (!cible) continue;
      if (q && !normaliser(titre + ' ' + detail).includes(q)) continue;
      liste.push({ titre, detail, cible });
    }
    if (q) {
      const texte = String(requete).trim();
      liste.push({ titre: 'Chercher « ' + texte + ' » dans les procédures', detail: 'Dodevozez',
        lien: 'quantieme.html?q=' + encodeURIComponent(texte) });
      const F = global.OrdalisFouille;
      if (F && typeof F.chercher === 'function') {
        try {
          for (const r of F.chercher(texte).slice(0, MAX_FOUILLE)) {
            liste.push({ titre: r.titre, detail: r.outil + (r.detail ? ' · ' + r.detail : ''), lien: r.lien });
          }
        } catch (e) { console.warn('[Ordalis] palette :', e.message); }
      }
    }
    return liste;
  }

  const STYLE = `
.opal-fond[hidden]{display:none}
.opal-fond{position:fixed;inset:0;z-index:5000;display:flex;align-items:flex-start;justify-content:center;padding-top:12vh;background:rgba(10,10,20,.45)}
.opal:focus{outline:none}
.opal{width:min(600px,calc(100vw - 24px));border-radius:16px;overflow:hidden;background:var(--carte,#fff);color:var(--encre,#16161c);box-shadow:0 20px 60px rgba(0,0,0,.35);font-size:calc(15px*var(--ech,1))}
body.sombre .opal{background:#181822;color:#EEEEF4}
.opal-champ{width:100%;border:0;border-bottom:1px solid rgba(127,127,127,.3);padding:14px 16px;font:inherit;background:transparent;color:inherit;outline:none}
.opal-liste{list-style:none;margin:0;padding:6px;max-height:60vh;overflow:auto}
.opal-liste li{display:flex;flex-direction:column;padding:8px 10px;border-radius:10px;cursor:pointer}
.opal-liste li[aria-selected="true"]{background:rgba(127,127,127,.18)}
.opal-liste small{opacity:.7}
.opal-vide{padding:12px 16px;opacity:.7}`;

  let fond = null, boite = null, champ = null, listeEl = null, courantes = [], choisi = 0, avant = null;

  const ouverte = () => !!fond && !fond.hidden;

  function construire() {
    const style = doc.createElement('style');
    style.textContent = STYLE;
    doc.head.appendChild(style);
    fond = doc.createElement('div');
    fond.className = 'opal-fond';
    fond.hidden = true;
    fond.setAttribute('data-sans-sigles', '');
    boite = doc.createElement('div');
    boite.className = 'opal';
    boite.tabIndex = -1;  // un clic hors du champ garde le focus dans la boîte, donc Échap et Tab
    boite.setAttribute('role', 'dialog');
    boite.setAttribute('aria-modal', 'true');
    boite.setAttribute('aria-label', 'Palette de commandes');
    champ = doc.createElement('input');
    champ.type = 'text';
    champ.className = 'opal-champ';
    champ.placeholder = 'Une action, une procédure, un dossier…';
    champ.setAttribute('aria-label', 'Rechercher une commande');
    champ.setAttribute('role', 'combobox');
    champ.setAttribute('aria-expanded', 'true');
    champ.setAttribute('aria-controls', 'opal-liste');
    champ.autocomplete = 'off';
    champ.spellcheck = false;
    listeEl = doc.createElement('ul');
    listeEl.className = 'opal-liste';
    listeEl.id = 'opal-liste';
    listeEl.setAttribute('role', 'listbox');
    listeEl.tabIndex = -1;  // menée depuis le champ (aria-activedescendant) : pas un arrêt de Tab
    boite.append(champ, listeEl);
    fond.append(boite);
    doc.body.append(fond);
    fond.addEventListener('mousedown', ev => { if (ev.target === fond) fermer(); });
    champ.addEventListener('input', rafraichir);
    champ.addEventListener('keydown', ev => {
      if (ev.key === 'ArrowDown') { ev.preventDefault(); choisir(choisi + 1); }
      else if (ev.key === 'ArrowUp') { ev.preventDefault(); choisir(choisi - 1); }
      else if (ev.key === 'Enter') { ev.preventDefault(); executer(courantes[choisi]); }
    });
  }

  function choisir(i) {
    if (!courantes.length) return;
    choisi = (i + courantes.length) % courantes.length;
    [...listeEl.children].forEach((li, k) => li.setAttribute('aria-selected', String(k === choisi)));
    const li = listeEl.children[choisi];
    if (li) { champ.setAttribute('aria-activedescendant', li.id); li.scrollIntoView({ block: 'nearest' }); }
  }

  function rafraichir() {
    courantes = entrees(champ.value);
    const items = courantes.map((e, i) => {
      const li = doc.createElement('li');
      li.id = 'opal-' + i;
      li.setAttribute('role', 'option');
      const t = doc.createElement('span');
      t.textContent = e.titre;
      const d = doc.createElement('small');
      d.textContent = e.detail;
      li.append(t, d);
      li.addEventListener('mousemove', () => { if (choisi !== i) choisir(i); });
      li.addEventListener('click', () => executer(e));
      return li;
    });
    if (!items.length) {
      const vide = doc.createElement('li');
      vide.className = 'opal-vide';
      vide.textContent = champ.value.trim() ? 'Aucune commande.' : 'Tapez un mot : une procédure, un dossier, une page.';
      items.push(vide);
    }
    listeEl.replaceChildren(...items);
    choisi = 0;
    choisir(0);
  }

  function executer(e) {
    if (!e) return;
    fermer();
    if (e.cible) e.cible.click();
    else if (e.lien) global.location.href = e.lien;
  }

  function ouvrir() {
    if (!doc) return;
    if (!fond) construire();
    if (global.OrdalisFouille && typeof global.OrdalisFouille.indexer === 'function') {
      try { global.OrdalisFouille.indexer(); } catch (e) { console.warn('[Ordalis] palette :', e.message); }
    }
    if (!ouverte()) avant = doc.activeElement;
    fond.hidden = false;
    champ.value = '';
    rafraichir();
    champ.focus();
  }

  function fermer() {
    if (!ouverte()) return;
    fond.hidden = true;
    if (avant && typeof avant.focus === 'function' && avant.isConnected) avant.focus();
    avant = null;
  }

  // Fenêtre modale : Tab et Maj+Tab tournent dans la boîte (tournerFocus, etiquettes.js), Échap ferme
  // d'où que parte la touche, et un focus arrivé derrière le fond revient au champ.
  function retenir(ev) {
    if (!ouverte()) return;
    if (ev.key === 'Escape') {
      ev.preventDefault();
      ev.stopPropagation();  // la page derrière ne ferme pas aussi un de ses menus
      fermer();
    } else if (ev.key === 'Tab') {
      global.tournerFocus(ev, boite);
    }
  }

  global.OrdalisPalette = { ouvrir, fermer, entrees };
  if (!doc) return;
  doc.addEventListener('keydown', retenir, true);
  doc.addEventListener('focusin', (ev) => {
    if (ouverte() && !boite.contains(ev.target)) champ.focus();
  });
  doc.addEventListener('keydown', ev => {
    if ((ev.ctrlKey || ev.metaKey) && !ev.altKey && !ev.shiftKey && ev.key.toLowerCase() === 'k') {
      ev.preventDefault();
      if (ouverte()) fermer(); else ouvrir();
    }
  });
})(typeof window !== 'undefined' ? window : globalThis);
