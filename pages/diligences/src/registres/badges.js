// Registres : litige ouvert, libellés de niveau, badges, étiquettes affichées et ligne vide.
// Publie : sjOuvert, sjNivLabel, sb, rb, pb, renderTagBadges, emptyRow.
// Lit à l'appel : sjKey (profils). Les badges, étiquettes et lignes vides sont des fragments html`…`.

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

// Les cinq couleurs des badges ; le niveau critique ajoute un fond plein.
var _REG_COULEURS = {
  vert: 'color:#4EA878;background:rgba(78,168,120,.12);border-color:rgba(78,168,120,.35)',
  bleu: 'color:#63B3ED;background:rgba(99,179,237,.12);border-color:rgba(99,179,237,.35)',
  ambre: 'color:#C08040;background:rgba(192,128,64,.12);border-color:rgba(192,128,64,.35)',
  rouge: 'color:var(--danger);background:var(--danger-bg);border-color:var(--danger)',
  gris: 'color:var(--text2);background:transparent;border-color:var(--border2)',
  critique: 'color:#fff;background:#B33124;border-color:#B33124;font-weight:700',
};

function _regBadge(couleur, libelle) {
  return html`<span class="badge b-${couleur}" style="border:1px solid;${_REG_COULEURS[couleur]}">${libelle}</span>`;
}

var _REG_SB = {
  'En cours': ['vert'], 'Active': ['vert'], 'Actif': ['bleu'], 'En attente': ['ambre'],
  'En négociation': ['bleu'], 'En appel': ['ambre'], 'Expiré': ['gris'], 'Résilié': ['gris'],
  'Suspendu': ['ambre'], 'Cloture - gagne': ['vert', 'Clôturé – gagné'],
  'Cloture - perdu': ['rouge', 'Clôturé – perdu'], 'Transactionnel': ['bleu'], 'Répondu': ['vert'],
  'Clôturé': ['gris'], 'En liquidation': ['ambre'], 'Dissoute': ['gris'],
};
var _REG_RB = {
  'Faible': ['vert'], 'Modere': ['bleu', 'Modéré'], 'Eleve': ['ambre', 'Élevé'],
  'Critique': ['critique', '‼ Critique'],
};
var _REG_PB = { 'Normale': ['bleu'], 'Urgente': ['ambre'], 'Critique': ['rouge'] };

function _regBadgeDe(table, v) {
  var texte = v === null || v === undefined ? '' : String(v);
  var t = Object.prototype.hasOwnProperty.call(table, texte) ? table[texte] : ['gris'];
  return _regBadge(t[0], t.length > 1 ? t[1] : texte);
}

function sb(stat) { return _regBadgeDe(_REG_SB, stat); }
function rb(niv) { return _regBadgeDe(_REG_RB, niv); }
function pb(pri) { return _regBadgeDe(_REG_PB, pri); }

function renderTagBadges(liste) {
  if (!Array.isArray(liste) || !liste.length) return '–';
  return html`<span style="display:flex;flex-wrap:wrap;gap:4px">${liste.map(function (t) { return html`<span class="tag">${t}</span>`; })}</span>`;
}

function emptyRow(colonnes, message) {
  return html`<tr><td colspan="${parseInt(colonnes, 10) || 1}" style="text-align:center;color:var(--text2);padding:18px">${message}</td></tr>`;
}
