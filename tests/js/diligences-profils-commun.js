// Chargement de Zezevovovo pour les essais des profils : stockage donné, alertes, confirmations et
// messages courts relevés, éléments de l'écran des profils et du formulaire présents.
'use strict';
const { chargerDiligences } = require('./diligences-charger');
const { StockageMemoire } = require('./charger');

const ELEMENTS = ['profile-screen', 'pf-grid', 'pf-modal-bg', 'pf-m-title', 'pf-m-name', 'pf-m-role', 'pf-m-colors',
  'pf-m-pin', 'pf-m-pin-note', 'pf-m-nopin', 'pf-m-nopin-l', 'pf-m-btns', 'pf-m-ok', 'sb-pf-btn', 'sbp-av', 'sbp-name',
  'pin-overlay', 'pin-title', 'pin-sub', 'pin-err', 'pin-dots', 'notif-banner', 'toast',
  'journal-list', 'journal-search', 'journal-filter', 'note-panel', 'note-text', 'note-link', 'note-recent', 'activity-badge'];

// Un stockage dont on peut faire refuser les écritures : refuser(k => vrai pour les clés refusées).
class StockageCapricieux extends StockageMemoire {
  constructor(depart) { super(depart); this.refus = null; }
  refuser(f) { this.refus = f; }
  setItem(k, v) {
    if (this.refus && this.refus(String(k))) throw new Error('QuotaExceededError');
    super.setItem(k, v);
  }
}

// Remplaçant d'esc tant que le cadre de la page n'est pas chargé (la déclaration du cadre le remplace).
function escRemplacant(v) {
  return String(v ?? '').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}

// L'horloge de la page : Date.now de son contexte remplacé.
function figerHorloge(w, f) {
  require('vm').runInContext('Date', w).now = f;
}

function ouvrirPage(depart = {}, options = {}) {
  const stockage = new StockageCapricieux(depart);
  const alertes = [], messages = [], confirmations = [];
  const elements = {};
  for (const id of ELEMENTS) elements[id] = {};
  const w = chargerDiligences({
    elements,
    globals: {
      localStorage: stockage, atob, btoa, esc: escRemplacant,
      alert: (m) => alertes.push(m),
      confirm: (m) => { confirmations.push(m); return options.confirmer !== false; },
      ...options.globals,
    },
  });
  // Relevé des messages courts, quel que soit le cadre chargé : la page appelle toast par son nom.
  // Avec garderToast, le toast de la page (et son habillage par le journal) reste en place.
  if (!options.garderToast) w.toast = (m, t) => messages.push([m, t || 'ok']);
  return { w, stockage, alertes, messages, confirmations, el: (id) => w.document.getElementById(id) };
}

// Une liste de profils prête à stocker.
function profils(...noms) {
  return noms.map((n, i) => ({ id: 'p' + (1000 + i), name: n, role: '', color: '#2E7D52', pin: '' }));
}

// Une valeur de la page en objet de ce contexte-ci (deepEqual compare aussi les prototypes).
const simple = (v) => JSON.parse(JSON.stringify(v));

module.exports = { figerHorloge, ouvrirPage, profils, simple, StockageCapricieux };
