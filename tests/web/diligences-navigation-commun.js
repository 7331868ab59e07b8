// Zezevovovo dans Chromium pour les essais de navigation : la page jointe, telle que servie, où les
// éléments que d'autres parties de la page apportent (sections, menu, boutons « nouveau ») sont
// remplacés par de petits éléments d'essai tant qu'ils manquent.
'use strict';
const fs = require('fs');
const path = require('path');
const { joindre } = require('../../tools/gen-diligences.js');
const { RACINE_PAGES } = require('./navigateur.js');

const PAGES = ['dashboard', 'societes', 'contrats', 'litiges', 'consultations', 'timeline', 'calendrier', 'stats',
  'kanban', 'previsionnel', 'prescription', 'graphe', 'vue360', 'recherche', 'donnees', 'journal', 'settings'];
const MENU = ['dashboard', 'contrats', 'litiges', 'consultations', 'societes', 'calendrier', 'prescription', 'recherche',
  'ai', 'donnees', 'kanban', 'previsionnel', 'stats', 'graphe', 'vue360', 'journal', 'settings'];

function pageAvecSubstituts() {
  joindre();
  let html = fs.readFileSync(path.join(RACINE_PAGES, 'diligences.html'), 'utf8');
  const manque = (id) => !new RegExp(`id="${id}"`).test(html);
  let ajout = '';
  if (manque('nav')) {
    ajout += '<nav id="nav">' + MENU.map((p, i) => `<div class="nav-item${i ? '' : ' active'}" data-page="${p}">${p}</div>`).join('') +
      '<div class="nav-item" data-action="rapport">rapport</div></nav>';
  }
  if (manque('main')) ajout += '<main id="main"></main>';
  for (const p of PAGES) {
    if (!manque('page-' + p)) continue;
    const contenu = p === 'contrats' ? '<button id="btn-new-ctr" type="button">+</button>'
      : p === 'litiges' ? '<button id="btn-new-lit" type="button">+</button>'
        : p === 'recherche' ? '<input id="search-global" type="text">' : '';
    ajout += `<section class="page${p === 'dashboard' ? ' active' : ''}" id="page-${p}">${contenu}</section>`;
  }
  if (manque('pin-overlay')) ajout += '<div id="pin-overlay"></div>';
  const repere = '<script src="diligences/1-etat-et-profils.js"></script>';
  return html.replace(repere, ajout + repere);
}

// Ouvre diligences.html (avec ses substituts) dans une page neuve ; l'écran des profils, s'il est
// montré au démarrage, est écarté : ces essais portent sur la navigation.
async function ouvrirDiligences(nav, options = {}) {
  const page = await nav.nouvellePage(options.contexte);
  if (options.avant) await options.avant(page);
  const html = pageAvecSubstituts();
  await page.route(nav.base + 'diligences.html*', (route) => route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html }));
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => document.readyState === 'complete');
  await page.evaluate(() => {
    const ecran = document.getElementById('profile-screen');
    if (ecran) ecran.classList.remove('visible');
  });
  return page;
}

// Les erreurs de la page, sans celles que laisse l'absence de l'état partagé des profils tant qu'il
// n'est pas dans la page (d'autres parties y lisent DB, currentLitIdx…).
const ETAT_PROFILS = /^ReferenceError: (DB|CNT|currentLitIdx|tags|sortState|editIdx|editEvIdx|ctrTagFilter|tlFilter|sjProfils|persist|sjRead|sjKey|pfDataKey|pfAll) is not defined$/;
function erreurs(page) {
  const e = (page.erreurs || []).filter((x) => !ETAT_PROFILS.test(x));
  return e.length ? e : undefined;
}

module.exports = { ouvrirDiligences, pageAvecSubstituts, erreurs };
