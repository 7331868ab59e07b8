// Navigation entre les sections : menu latéral, groupes de pages et leurs onglets, goPage avec son
// fondu et ses redessins, et l'interprète des actions écrites en texte.
// Publie : SJ_GROUPES, SJ_GROUPE_DE, goPage, sjMajOnglets, sjExecuter.
// Attend : editCons, editCtr, editLit, editSoc, loadVue360, openRapport, openTimeline, renderCal,
// renderCons, renderCtr, renderDash, renderForecast, renderGraph, renderJournal, renderKanban, renderLit,
// renderPrescription, renderSettings, renderSoc, renderStats, renderV360Sel, showDetailModal,
// sjAuDemarrage, skeletonTable.
'use strict';

// Pages montrées sous une même entrée du menu, avec une rangée d'onglets en tête de chacune.
const SJ_GROUPES = {
  stats: [['stats', 'Statistiques'], ['graphe', 'Graphe des relations'], ['vue360', 'Vue 360°']],
  donnees: [['donnees', 'Données & export'], ['journal', 'Journal'], ['settings', 'Apparence']],
};
const SJ_GROUPE_DE = {};
Object.keys(SJ_GROUPES).forEach(function (g) {
  SJ_GROUPES[g].forEach(function (o) { SJ_GROUPE_DE[o[0]] = g; });
});

// Le dessin de chaque page ; ces fonctions viennent des scripts suivants, appelées au changement.
const _navRedessins = {
  dashboard: () => renderDash(), societes: () => renderSoc(), contrats: () => renderCtr(), litiges: () => renderLit(),
  consultations: () => renderCons(), calendrier: () => renderCal(), stats: () => renderStats(),
  kanban: () => renderKanban(), previsionnel: () => renderForecast(), prescription: () => renderPrescription(),
  graphe: () => renderGraph(), vue360: () => renderV360Sel(), journal: () => renderJournal(),
  settings: () => renderSettings(),
};

// Registres : lignes d'attente montrées tout de suite, le temps du redessin.
const _navAttente = {
  societes: ['list-soc', 7], contrats: ['list-ctr', 9], litiges: ['list-lit', 9], consultations: ['list-cons', 8],
};

// Crée au besoin la rangée d'onglets d'une page groupée, puis marque l'onglet de `page`.
function sjMajOnglets(page) {
  const groupe = SJ_GROUPE_DE[page];
  const section = document.getElementById('page-' + page);
  if (!groupe || !section) return;
  let rangee = null;
  for (let i = 0; i < section.children.length; i++) {
    if (section.children[i].classList.contains('sj-onglets')) { rangee = section.children[i]; break; }
  }
  if (!rangee) {
    rangee = document.createElement('div');
    rangee.className = 'sj-onglets';
    rangee.setAttribute('role', 'tablist');
    SJ_GROUPES[groupe].forEach(function (o) {
      const b = document.createElement('button');
      b.type = 'button';
      b.setAttribute('role', 'tab');
      b.setAttribute('data-onglet', o[0]);
      b.textContent = o[1];
      b.addEventListener('click', function () { window.goPage(o[0]); });
      rangee.appendChild(b);
    });
    section.insertBefore(rangee, section.firstChild);
  }
  Array.prototype.forEach.call(rangee.querySelectorAll('[data-onglet]'), function (b) {
    b.setAttribute('aria-selected', b.getAttribute('data-onglet') === page ? 'true' : 'false');
  });
}

function _navMarquerMenu(page) {
  const entree = SJ_GROUPE_DE[page] || page;
  Array.prototype.forEach.call(document.querySelectorAll('#nav .nav-item'), function (n) {
    n.classList.toggle('active', n.getAttribute('data-page') === entree);
  });
}

// Le changement proprement dit : redessin 80 ms plus tard, retour en haut de la fenêtre.
function _navBasculer(page) {
  const dessin = _navRedessins[page];
  if (dessin) {
    setTimeout(function () {
      // Un dessin qui échoue laisse la section et ses lignes d'attente ; les autres n'en pâtissent pas.
      try { dessin(); } catch (e) { console.error('[Ordalis] dessin de « ' + page + ' » impossible :', e); }
    }, 80);
  }
  try { window.scrollTo(0, 0); } catch (e) { /* pas de fenêtre à faire défiler */ }
}

// Montre la section page-<page> ; un nom sans section ne change rien.
function goPage(page) {
  const cible = document.getElementById('page-' + page);
  if (!cible) return;
  const avant = document.querySelector('.page.active');
  Array.prototype.forEach.call(document.querySelectorAll('.page'), function (p) {
    p.classList.remove('active');
    p.style.opacity = '';
    p.style.transform = '';
    p.style.transition = '';
  });
  cible.classList.add('active');
  // L'assistant cache la note rapide. Une classe du corps, non un sélecteur :has() : celui-ci faisait
  // réexaminer tout le document à chaque classe changée, des dizaines de millisecondes par onglet.
  document.body.classList.toggle('sj-page-ai', page === 'ai');
  _navMarquerMenu(page);
  if (SJ_GROUPE_DE[page]) sjMajOnglets(page);
  const attente = _navAttente[page];
  if (attente) skeletonTable(attente[0], attente[1]);
  if (avant && avant !== cible) {
    avant.style.opacity = '1';
    avant.style.transform = 'none';
    avant.style.transition = 'opacity .22s ease, transform .22s ease';
    requestAnimationFrame(function () {
      avant.style.opacity = '0';
      avant.style.transform = 'translateY(6px)';
    });
    setTimeout(function () { _navBasculer(page); }, 110);
  } else {
    _navBasculer(page);
  }
}

// Menu : chaque entrée est un bouton au clavier ; une entrée porte une page (data-page) ou
// l'action du rapport de situation (data-action="rapport").
sjAuDemarrage(function () {
  const entrees = document.querySelectorAll('#nav .nav-item');
  Array.prototype.forEach.call(entrees, function (n) {
    if (!n.getAttribute('role')) n.setAttribute('role', 'button');
    if (!n.hasAttribute('tabindex')) n.setAttribute('tabindex', '0');
    n.addEventListener('keydown', function (e) {
      if (e.key !== 'Enter' && e.key !== ' ') return;
      e.preventDefault();
      n.click();
    });
    n.addEventListener('click', function () {
      if (n.getAttribute('data-action') === 'rapport') {
        openRapport();
        return;
      }
      const page = n.getAttribute('data-page');
      if (!page) return;
      Array.prototype.forEach.call(entrees, function (m) { m.classList.toggle('active', m === n); });
      window.goPage(page);
    });
  });
});

// ---- Interprète des actions écrites en texte ----
// Les popovers et la page de recherche écrivent leurs actions en texte (« goPage('litiges') ») ; la
// politique de la page interdit d'évaluer du code, et ces textes portent des références venues des
// données : seules les fonctions de navigation ci-dessous peuvent être appelées. Les noms en _… sont
// ceux des textes écrits par les versions précédentes.
const _SJ_ACTIONS_PERMISES = {
  goPage: () => goPage, _goPage: () => goPage, openTimeline: () => openTimeline, _openTimeline: () => openTimeline,
  loadVue360: () => loadVue360, showDetailModal: () => showDetailModal, editSoc: () => editSoc,
  editCtr: () => editCtr, editLit: () => editLit, editCons: () => editCons, _editSoc: () => editSoc,
  _editCtr: () => editCtr, _editLit: () => editLit, openRapport: () => openRapport,
};

const _NAV_DIFFERE = /^setTimeout\(function\(\)\{([\s\S]*?)\},\s*(\d+(?:\.\d+)?)\)/;
const _NAV_APPEL = /^([A-Za-z_$][\w$]*)\(([^()]*)\)/;
const _NAV_IDENT = /^[A-Za-z_$][\w$]*/;

function _navArguments(texte) {
  if (texte.trim() === '') return [];
  return texte.split(',').map(function (a) {
    a = a.trim();
    if (a.charAt(0) === '\'' || a.charAt(0) === '"') return a.slice(1, -1);
    return Number(a);
  });
}

// Exécute les appels d'un texte d'action, de gauche à droite ; ce qui sépare deux formes est sauté.
function sjExecuter(texte) {
  const s = String(texte === undefined || texte === null ? '' : texte);
  let i = 0;
  while (i < s.length) {
    const reste = s.slice(i);
    let m = _NAV_DIFFERE.exec(reste);
    if (m) {
      const corps = m[1];
      setTimeout(function () { sjExecuter(corps); }, Number(m[2]));
      i += m[0].length;
      continue;
    }
    m = _NAV_APPEL.exec(reste);
    if (m) {
      const nom = m[1];
      const permise = Object.prototype.hasOwnProperty.call(_SJ_ACTIONS_PERMISES, nom);
      const fn = permise ? _SJ_ACTIONS_PERMISES[nom]() : undefined;
      i += m[0].length;
      if (typeof fn !== 'function') { console.warn('Action inconnue : ' + nom); continue; }
      fn.apply(window, _navArguments(m[2]));
      continue;
    }
    // Un identifiant qui n'ouvre pas un appel est sauté en entier : jamais la fin d'un nom plus long.
    const ident = _NAV_IDENT.exec(reste);
    i += ident ? ident[0].length : 1;
  }
}
