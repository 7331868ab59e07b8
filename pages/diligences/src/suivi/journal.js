// Journal d'activité : une ligne par création, modification, suppression ou import annoncé, et par
// note rapide ; sa page.
// Publie : renderJournal, sjJournalType.
// Interne : _sjLog.
// Inscrit après chaque message (sjApresMessage) une ligne de journal choisie d'après ses mots.
// Attend : DB, persist, sjApresMessage, sjAuDemarrage, sjKey, sjProfils, sjSuivi.
'use strict';
const { _pfMessage } = sjProfils;

// L'icône d'une ligne est tirée de son type à l'affichage : le balisage stocké dans la base (qui peut
// venir d'une sauvegarde importée) n'est jamais rendu.

const _SJ_ICONES = {
  create: html`<svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" aria-hidden="true"><path d="M12 5v14M5 12h14"/></svg>`,
  edit: html`<svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M12 20h9"/><path d="M16.5 3.5a2.1 2.1 0 0 1 3 3L7 19l-4 1 1-4z"/></svg>`,
  note: html`<svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z"/><path d="M14 2v6h6M8 13h8M8 17h5"/></svg>`,
  delete: '',
  import: '',
};
const _SJ_TITRES = { create: 'Création', edit: 'Modification', delete: 'Suppression', import: 'Import', note: 'Note ajoutée' };

function _sjIconeDe(type) {
  return Object.prototype.hasOwnProperty.call(_SJ_ICONES, type) ? _SJ_ICONES[type] : _SJ_ICONES.note;
}

// _sjLog(type, titre, description) : une ligne de plus au journal du profil ouvert, puis persist().
function _sjLog(type, title, desc) {
  if (!Array.isArray(DB._journal)) DB._journal = [];
  DB._journal.push({
    type: String(type),
    icon: String(_sjIconeDe(type)),  // gardé en texte dans la base, comme toujours ; jamais rendu
    title: String(title === undefined || title === null ? '' : title),
    desc: String(desc === undefined || desc === null ? '' : desc).slice(0, 200),
    time: new Date().toISOString(),
  });
  return persist();
}

// sjJournalType(message) : le type de ligne que donnent les mots d'un message, ou null.
function sjJournalType(texte) {
  const k = sjKey(texte);
  if (!k) return null;
  if (k.indexOf('cree') >= 0) return 'create';
  if (k.indexOf('mise a jour') >= 0 || k.indexOf('mis a jour') >= 0 || k.indexOf('modif') >= 0) return 'edit';
  if (k.indexOf('supprim') >= 0 || k.indexOf('reinitial') >= 0) return 'delete';
  if (k.indexOf('import') >= 0) return 'import';
  return null;
}

// Le texte brut d'un message : balisage retiré, entités courantes rendues.
function _sjTexteBrut(msg) {
  return String(msg === undefined || msg === null ? '' : msg)
    .replace(/<[^>]*>/g, '')
    .replace(/&nbsp;/g, '\u00a0').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
    .replace(/&#39;/g, '\'').replace(/&amp;/g, '&')
    .trim();
}

sjApresMessage(function (msg) {
  const texte = _sjTexteBrut(msg);
  const type = sjJournalType(texte);
  if (type) _sjLog(type, _SJ_TITRES[type], texte);
});

// ---- La page du journal ----

function _sjHeureJournal(iso) {
  const d = new Date(iso);
  if (isNaN(d.getTime())) return '';
  return d.toLocaleDateString('fr-FR') + ' ' + d.toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit' });
}

// Les lignes à montrer : les plus récentes d'abord, filtrées par texte et par type, 50 au plus.
function _sjLignesJournal(journal, recherche, type) {
  const q = String(recherche || '').toLowerCase();
  return (Array.isArray(journal) ? journal : []).slice().reverse().filter(function (e) {
    if (!e || typeof e !== 'object') return false;
    if (q && ((e.title || '') + ' ' + (e.desc || '')).toLowerCase().indexOf(q) < 0) return false;
    return !type || e.type === type;
  }).slice(0, 50);
}

// Une classe de type sûre : un type inconnu s'affiche comme une note.
function _sjClasseType(type) {
  return Object.prototype.hasOwnProperty.call(_SJ_TITRES, type) ? type : 'note';
}

function renderJournal() {
  const liste = document.getElementById('journal-list');
  if (!liste) return;
  const champ = document.getElementById('journal-search');
  const filtre = document.getElementById('journal-filter');
  const lignes = _sjLignesJournal(DB._journal, champ ? champ.value : '', filtre ? filtre.value : '');
  if (!lignes.length) {
    liste.innerHTML = '<div class="empty-state">Aucune activité enregistrée</div>';
    return;
  }
  liste.innerHTML = html`${lignes.map(function (e) {
    const type = _sjClasseType(e.type);
    // Une ligne sans titre (venue d'une autre version, ou dont le titre a été mis de côté) prend celui de son type.
    return html`<div class="journal-entry"><div class="je-icon ${type}">${_sjIconeDe(type)}</div><div class="je-corps"><div class="je-title">${
      e.title || _SJ_TITRES[type]}</div>${e.desc ? html`<div class="je-desc">${e.desc}</div>` : ''}<div class="je-time">${_sjHeureJournal(e.time)}</div></div></div>`;
  })}`;
}

function _sjViderJournal() {
  if (!confirm('Vider tout le journal d\'activité ?')) return;
  DB._journal = [];
  persist();
  renderJournal();
  _pfMessage('Journal vidé');
}

sjAuDemarrage(function () {
  document.addEventListener('input', function (e) {
    if (e.target && e.target.id === 'journal-search') renderJournal();
  });
  document.addEventListener('change', function (e) {
    if (e.target && e.target.id === 'journal-filter') renderJournal();
  });
  document.addEventListener('click', function (e) {
    if (e.target && typeof e.target.closest === 'function' && e.target.closest('#journal-clear')) _sjViderJournal();
  });
});

if (!Array.isArray(DB._journal)) DB._journal = [];

Object.assign(sjSuivi, { _sjIconeDe });
