// Registres : litige ouvert, libellés de niveau, badges, étiquettes affichées et ligne vide.
// Publie : sjOuvert, sjNivLabel, sb, rb, pb, renderTagBadges, emptyRow.
// Les badges, étiquettes et lignes vides sont des fragments html`…`.
// Attend : sjKey.
'use strict';

// Un litige est ouvert sauf si son statut commence par « cloture » (accents et tirets ignorés).
function sjOuvert(l) {
  return sjKey(l && l.stat).indexOf('cloture') !== 0;
}

function sjNivLabel(niv) {
  if (niv === null || niv === undefined) return '';
  if (niv === 'Modere') return 'Modéré';
  if (niv === 'Eleve') return 'Élevé';
  return String(niv);
}

// couleur : vert, bleu, ambre, rouge, gris ou critique (fond plein) ; la feuille donne les teintes (.b-<couleur>).
function _regBadge(couleur, libelle) {
  return html`<span class="badge b-${couleur}">${libelle}</span>`;
}

const _REG_SB = {
  'En cours': ['vert'], 'Active': ['vert'], 'Actif': ['bleu'], 'En attente': ['ambre'],
  'En négociation': ['bleu'], 'En appel': ['ambre'], 'Expiré': ['gris'], 'Résilié': ['gris'],
  'Suspendu': ['ambre'], 'Cloture - gagne': ['vert', 'Clôturé – gagné'],
  'Cloture - perdu': ['rouge', 'Clôturé – perdu'], 'Transactionnel': ['bleu'], 'Répondu': ['vert'],
  'Clôturé': ['gris'], 'En liquidation': ['ambre'], 'Dissoute': ['gris'],
};
const _REG_RB = {
  'Faible': ['vert'], 'Modere': ['bleu', 'Modéré'], 'Eleve': ['ambre', 'Élevé'],
  'Critique': ['critique', '‼ Critique'],
};
const _REG_PB = { 'Normale': ['bleu'], 'Urgente': ['ambre'], 'Critique': ['rouge'] };

function _regBadgeDe(table, v) {
  const texte = v === null || v === undefined ? '' : String(v);
  const t = Object.prototype.hasOwnProperty.call(table, texte) ? table[texte] : ['gris'];
  return _regBadge(t[0], t.length > 1 ? t[1] : texte);
}

function sb(stat) { return _regBadgeDe(_REG_SB, stat); }
function rb(niv) { return _regBadgeDe(_REG_RB, niv); }
function pb(pri) { return _regBadgeDe(_REG_PB, pri); }

function renderTagBadges(liste) {
  if (!Array.isArray(liste) || !liste.length) return '–';
  return html`<span class="tags-liste">${liste.map(function (t) { return html`<span class="tag">${t}</span>`; })}</span>`;
}

function emptyRow(colonnes, message) {
  return html`<tr><td colspan="${parseInt(colonnes, 10) || 1}" class="cellule-vide">${message}</td></tr>`;
}
