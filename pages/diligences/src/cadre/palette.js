// Palette de commandes (Ctrl/⌘+K) : pages, dossiers du profil ouvert, autres outils de la suite et
// résultats de la recherche commune ; premier gestionnaire des raccourcis clavier.
// Publie : buildCmdItems, sjAjoutPalette, renderCmdResults, openCmd, closeCmd, cmdSelIdx.
// Attend : _navAideClavier, DB, editCtr, goPage, openTimeline, sjAuDemarrage, sjCadre.
'use strict';

let cmdSelIdx = 0;
let _navCmdItems = [];

const _NAV_FOND_PAGE = 'rgba(80,52,220,.15)';
const _NAV_ICONES = {
  page: html`<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M5 4h14v16H5zM9 9h6M9 13h6"/></svg>`,
  outil: html`<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M7 17L17 7M9 7h8v8"/></svg>`,
  litige: html`<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M12 3v18M5 7h14M7 7l-3 7a3 3 0 0 0 6 0zM17 7l-3 7a3 3 0 0 0 6 0z"/></svg>`,
  contrat: html`<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8zM14 3v5h5"/></svg>`,
  societe: html`<svg viewBox="0 0 24 24" width="15" height="15" fill="none" stroke="currentColor" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M4 21V5a1 1 0 0 1 1-1h9a1 1 0 0 1 1 1v16M15 9h4a1 1 0 0 1 1 1v11M3 21h18M8 8h3M8 12h3M8 16h3"/></svg>`,
};

// Titre, ligne de détail, page.
const _NAV_PAGES_PALETTE = [
  ['Tableau de bord', 'Vue générale', 'dashboard'],
  ['Sociétés', 'Entités juridiques', 'societes'],
  ['Contrats', 'Suivi des contrats', 'contrats'],
  ['Litiges', 'Litiges en cours', 'litiges'],
  ['Calendrier', 'Échéances', 'calendrier'],
  ['Statistiques', 'Analyses', 'stats'],
  ['Pipeline des litiges', 'Litiges par statut', 'kanban'],
  ['Vue 360°', 'Dossier client', 'vue360'],
  ['Consultations', 'Demandes de conseil', 'consultations'],
  ['Recherche', 'Recherche globale', 'recherche'],
  ['Données', 'Export et import', 'donnees'],
  ['Graphe des relations', 'Liens entre sociétés, contrats et litiges', 'graphe'],
  ['Journal', 'Historique des modifications', 'journal'],
  ['Apparence', 'Thème, couleurs, tableau de bord', 'settings'],
];

// Titre, détail, adresse.
const _NAV_AUTRES_OUTILS = [
  ['Accueil d’Ordalis', 'Aujourd’hui et tous les outils', 'Hub.html'],
  ['Zeredo devo', 'Réviser · pas encore disponible', 'flashcards.html'],
  ['Fiches d’arrêt', 'Jurisprudence · pas encore disponible', 'fiches-arret.html'],
  ['Codes & articles', 'Vos articles', 'codes.html'],
  ['Duzaroduzov', 'Raisonnement · pas encore disponible', 'considerant.html'],
  ['Dodevozez', 'Délais de procédure', 'quantieme.html'],
];

function _navContient(champ, q) {
  return String(champ === undefined || champ === null ? '' : champ).toLowerCase().indexOf(q) >= 0;
}

// Une adresse venue de l'index de recherche n'est suivie que si elle reste dans l'application.
function _navAller(lien) {
  try {
    const u = new URL(String(lien), location.href);
    if (u.protocol !== location.protocol || u.host !== location.host) return;
    location.href = u.href;
  } catch (e) { /* adresse illisible : rien */ }
}

function _navPageEtPuis(page, suite, delai) {
  goPage(page);
  if (delai) setTimeout(suite, delai); else suite();
}

// Les éléments de la palette pour une requête (titre et détail en fragments html`…`).
function buildCmdItems(query) {
  const brute = String(query === undefined || query === null ? '' : query);
  const q = brute.toLowerCase();
  let items = [];
  _NAV_PAGES_PALETTE.forEach(function (p) {
    if (!_navContient(p[0], q) && !_navContient(p[1], q)) return;
    items.push({ icon: _NAV_ICONES.page, title: html`${p[0]}`, sub: html`${p[1]}`, bg: _NAV_FOND_PAGE,
      action: function () { goPage(p[2]); } });
  });
  const db = window.DB || {};
  (Array.isArray(db.lit) ? db.lit : []).forEach(function (l, i) {
    if (!l || (!_navContient(l.obj, q) && !_navContient(l.ref, q) && !_navContient(l.adv, q))) return;
    items.push({ icon: _NAV_ICONES.litige, title: html`${l.ref} — ${l.obj}`, sub: html`${l.adv} | ${l.stat}`,
      bg: 'rgba(252,129,129,.1)',
      action: function () {
        _navPageEtPuis('litiges', function () { openTimeline(i); }, 120);
      } });
  });
  (Array.isArray(db.ctr) ? db.ctr : []).forEach(function (c, i) {
    if (!c || (!_navContient(c.titre, q) && !_navContient(c.ref, q))) return;
    items.push({ icon: _NAV_ICONES.contrat, title: html`${c.ref} — ${c.titre}`, sub: html`${c.type} | ${c.stat}`,
      bg: 'rgba(99,179,237,.1)',
      action: function () {
        _navPageEtPuis('contrats', function () { editCtr(i); }, 0);
      } });
  });
  (Array.isArray(db.soc) ? db.soc : []).forEach(function (s) {
    if (!s || !_navContient(s.nom, q)) return;
    items.push({ icon: _NAV_ICONES.societe, title: html`${s.nom}`, sub: html`${s.forme} | ${s.pays}`,
      bg: 'rgba(72,187,120,.1)', action: function () { goPage('societes'); } });
  });
  items = items.slice(0, 10);
  _NAV_AUTRES_OUTILS.forEach(function (o) {
    if (!_navContient(o[0], q)) return;
    items.push({ icon: _NAV_ICONES.outil, title: html`${o[0]}`, sub: html`Autre outil d’Ordalis · ${o[1]}`, bg: _NAV_FOND_PAGE,
      action: function () { location.href = o[2]; } });
  });
  const fouille = window.OrdalisFouille;
  if (q && fouille && typeof fouille.indexer === 'function' && typeof fouille.chercher === 'function') {
    let trouves = [];
    try {
      fouille.indexer();
      trouves = fouille.chercher(brute) || [];
    } catch (e) { console.warn('[Ordalis] recherche commune indisponible :', e && e.message); }
    trouves.filter(function (h) { return h && h.outil !== 'Zezevovovo'; }).slice(0, 6).forEach(function (h) {
      items.push({ icon: _NAV_ICONES.outil, title: html`${h.titre}`, sub: html`${h.outil}${h.detail ? ' · ' + h.detail : ''}`,
        bg: _NAV_FOND_PAGE, action: function () { _navAller(h.lien); } });
    });
  }
  return _navAjoutsPalette.reduce(function (liste, ajout) { return ajout(liste, q); }, items);
}

// Ce que les parties chargées ensuite ajoutent aux éléments (les pages de plus) : chacune reçoit la
// liste et la requête en minuscules, et rend la liste.
const _navAjoutsPalette = [];
function sjAjoutPalette(ajout) { _navAjoutsPalette.push(ajout); }

function _navCmdOuverte() {
  const o = document.getElementById('cmd-overlay');
  return !!(o && o.classList.contains('show'));
}

function _navCmdSurligner() {
  const liste = document.getElementById('cmd-results');
  if (!liste) return;
  Array.prototype.forEach.call(liste.querySelectorAll('.cmd-item'), function (r) {
    const choisi = Number(r.getAttribute('data-cmd-i')) === cmdSelIdx;
    r.classList.toggle('selected', choisi);
    r.setAttribute('aria-selected', choisi ? 'true' : 'false');
    if (choisi && typeof r.scrollIntoView === 'function') r.scrollIntoView({ block: 'nearest' });
  });
}

function renderCmdResults(query) {
  cmdSelIdx = 0;
  _navCmdItems = window.buildCmdItems(query);
  const liste = document.getElementById('cmd-results');
  if (!liste) return;
  if (!_navCmdItems.length) {
    liste.innerHTML = '<div class="cmd-empty">Aucun résultat</div>';
    return;
  }
  // Titres, détails et icônes sont des fragments html`…` de buildCmdItems (un simple texte reste
  // du texte) ; le fond est une couleur de la liste.
  liste.innerHTML = html`${_navCmdItems.map(function (it, i) {
    return html`<div class="cmd-item${i === 0 ? ' selected' : ''}" role="option" aria-selected="${i === 0}" data-cmd-i="${
      i}"><div class="cmd-item-icon cmd-icon" style="background:${it.bg || ''}">${it.icon || ''}</div><div class="cmd-item-texte"><div class="cmd-item-title cmd-title">${
      it.title || ''}</div><div class="cmd-item-sub cmd-sub">${it.sub || ''}</div></div></div>`;
  })}`;
}

function closeCmd() {
  const o = document.getElementById('cmd-overlay');
  if (o) o.classList.remove('show');
}

// Vrai quand une fenêtre (formulaire, événement, rapport) est ouverte : la palette s'ouvrirait
// derrière elle, et ce qu'on tape irait dans le formulaire.
function _navFenetreOuverte() {
  if (document.querySelector('.modal-bg.open')) return true;
  return ['ev-modal-overlay', 'rapport-overlay'].some(function (id) {
    const el = document.getElementById(id);
    return !!(el && el.style.display !== 'none' && getComputedStyle(el).display !== 'none');
  });
}

function openCmd() {
  const o = document.getElementById('cmd-overlay');
  const champ = document.getElementById('cmd-input');
  if (!o || _navFenetreOuverte()) return false;
  o.style.display = '';
  o.classList.add('show');
  if (champ) { champ.value = ''; champ.focus(); }
  renderCmdResults('');
  // Un autre gestionnaire de la même touche a pu prendre le focus : les lettres tapées deviendraient
  // des raccourcis.
  setTimeout(function () { if (_navCmdOuverte() && champ) champ.focus(); }, 30);
  return true;
}

function _navCmdLancer(i) {
  const it = _navCmdItems[i];
  closeCmd();
  if (it && typeof it.action === 'function') it.action();
}

sjAuDemarrage(function () {
  const champ = document.getElementById('cmd-input');
  const liste = document.getElementById('cmd-results');
  const fond = document.getElementById('cmd-overlay');
  if (champ) {
    champ.addEventListener('input', function () { renderCmdResults(champ.value); });
    champ.addEventListener('keydown', function (e) {
      if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        e.preventDefault();
        const dernier = _navCmdItems.length - 1;
        cmdSelIdx = Math.max(0, Math.min(dernier, cmdSelIdx + (e.key === 'ArrowDown' ? 1 : -1)));
        _navCmdSurligner();
      } else if (e.key === 'Enter') {
        e.preventDefault();
        if (_navCmdItems.length) _navCmdLancer(cmdSelIdx);
      } else if (e.key === 'Escape') {
        closeCmd();
      } else if (e.key === '?' && champ.value === '') {
        // « ? » ouvre la palette ; un second « ? » montre l'aide complète des raccourcis.
        e.preventDefault();
        e.stopPropagation();
        closeCmd();
        _navAideClavier(true);
      }
    });
  }
  if (liste) {
    liste.addEventListener('click', function (e) {
      const rangee = e.target && e.target.closest && e.target.closest('.cmd-item');
      if (rangee) _navCmdLancer(Number(rangee.getAttribute('data-cmd-i')));
    });
  }
  if (fond) fond.addEventListener('click', function (e) { if (e.target === fond) closeCmd(); });
});

// ---- Raccourcis (gestionnaire de la palette) ----

// Vrai quand le focus est dans un champ : les raccourcis y laissent taper.
function _navDansChamp() {
  const a = document.activeElement;
  if (!a) return false;
  const t = a.tagName;
  return t === 'INPUT' || t === 'TEXTAREA' || t === 'SELECT' || !!a.isContentEditable;
}

// Le pavé de code, l'écran des profils et leur fenêtre couvrent la page : les raccourcis s'y taisent,
// sans quoi les chiffres tapés au pavé changeraient la section derrière lui.
function _navCouvert() {
  const pave = document.getElementById('pin-overlay');
  const ecran = document.getElementById('profile-screen');
  const fiche = document.getElementById('pf-modal-bg');
  return !!((pave && pave.classList.contains('open')) || (ecran && ecran.classList.contains('visible')) ||
    (fiche && fiche.classList.contains('open')));
}

function _navCliquerPlusTard(id, delai) {
  setTimeout(function () { const b = document.getElementById(id); if (b) b.click(); }, delai);
}

sjAuDemarrage(function () {
  document.addEventListener('keydown', function (e) {
    const touche = String(e.key || '').toLowerCase();
    if (e.key === 'Escape') { if (_navCmdOuverte()) closeCmd(); return; }
    if (_navCouvert()) return;
    if (touche === 'k' && (e.ctrlKey || e.metaKey)) { e.preventDefault(); openCmd(); return; }
    if (_navDansChamp()) return;
    if (touche === 'd') { e.preventDefault(); window.goPage('dashboard'); }
    else if (touche === 'l') { e.preventDefault(); window.goPage('litiges'); }
    else if (touche === 'n') { e.preventDefault(); window.goPage('contrats'); _navCliquerPlusTard('btn-new-ctr', 120); }
    else if (e.key === '?') { e.preventDefault(); openCmd(); }
  });
});

Object.assign(sjCadre, { _NAV_FOND_PAGE, _NAV_ICONES, _navCliquerPlusTard, _navCouvert, _navDansChamp });
