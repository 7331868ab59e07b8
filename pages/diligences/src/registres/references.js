// Registres : références, compteurs et passes de réparation.
// Publie : sjFormatRef, sjRefNumero, sjRefSuivante, sjSyncCounters, sjNormalize, setSel.
// Attend : CNT, DB, sjKey.
'use strict';

// Les quatre registres dans l'ordre où les compteurs sont alignés : lettre du compteur, préfixe,
// largeur du numéro (0 : écrit tel quel).
const SJ_REGISTRES = [
  { reg: 'soc', cnt: 's', prefixe: 'SOC-', largeur: 0 },
  { reg: 'ctr', cnt: 'c', prefixe: 'CTR-', largeur: 4 },
  { reg: 'lit', cnt: 'l', prefixe: 'LIT-', largeur: 4 },
  { reg: 'cons', cnt: 'k', prefixe: 'CONS-', largeur: 4 },
];

// Au-delà, un numéro ne s'incrémente plus exactement (et s'écrirait 1e+21) : une référence qui en
// porte un ne compte pas pour le compteur, sans quoi toutes les suivantes seraient identiques.
const _REG_NUMERO_MAX = 999999999;

function _regDef(reg) {
  for (let i = 0; i < SJ_REGISTRES.length; i++) if (SJ_REGISTRES[i].reg === reg) return SJ_REGISTRES[i];
  return null;
}

// sjFormatRef('lit', 7) → "LIT-0007" ; les sociétés gardent le numéro nu (SOC-7).
function sjFormatRef(reg, n) {
  const d = _regDef(reg);
  let texte = String(n);
  while (texte.length < d.largeur) texte = '0' + texte;
  return d.prefixe + texte;
}

// Le numéro porté par une référence : la dernière suite de chiffres suivie seulement de non-chiffres
// (LIT-0042 → 42, LTG-007 → 7, « Dossier 7 bis » → 7) ; null sans chiffre ou hors limite.
function sjRefNumero(ref) {
  if (ref === null || ref === undefined) return null;
  const m = /(\d+)\D*$/.exec(String(ref));
  if (!m) return null;
  const n = parseInt(m[1], 10);
  return n <= _REG_NUMERO_MAX ? n : null;
}

// Un compteur lisible : un entier positif, ou un texte qui en écrit un (sauvegarde retouchée à la main).
function _regCompteur(v) {
  if (typeof v === 'string' && v.trim() !== '') v = Number(v);
  if (typeof v !== 'number' || !isFinite(v)) return null;
  v = Math.floor(v);
  return v >= 1 && v <= _REG_NUMERO_MAX ? v : null;
}

// Donne la référence suivante du registre et avance le compteur (cnt : CNT par défaut).
function sjRefSuivante(reg, cnt) {
  cnt = cnt || CNT;
  const d = _regDef(reg);
  const n = _regCompteur(cnt[d.cnt]) || 1;
  cnt[d.cnt] = n + 1;
  return sjFormatRef(reg, n);
}

// Aligne les compteurs sur les références présentes et renumérote les fiches sans référence ou en
// double (la première qui porte une référence la garde). Rend le nombre de fiches renumérotées.
function sjSyncCounters(db, cnt) {
  db = db || DB;
  cnt = cnt || CNT;
  let repares = 0;
  SJ_REGISTRES.forEach(function (d) {
    const liste = Array.isArray(db[d.reg]) ? db[d.reg] : [];
    let haut = 0;
    liste.forEach(function (r) {
      const n = r ? sjRefNumero(r.ref) : null;
      if (n !== null && n > haut) haut = n;
    });
    const c = _regCompteur(cnt[d.cnt]);
    cnt[d.cnt] = c !== null && c > haut ? c : haut + 1;
    const vues = Object.create(null);
    liste.forEach(function (r) {
      if (!r || typeof r !== 'object') return;
      const ref = typeof r.ref === 'string' || typeof r.ref === 'number' ? String(r.ref) : '';
      if (ref === '' || vues[ref]) {
        r.ref = sjRefSuivante(d.reg, cnt);
        repares++;
      }
      vues[r.ref] = true;
    });
  });
  return repares;
}

// Variantes connues → valeur canonique, par registre et par champ, indexées par la clé de comparaison.
const _REG_CANONIQUES = {
  lit: {
    stat: { 'cloture gagne': 'Cloture - gagne', 'cloture perdu': 'Cloture - perdu', gagne: 'Cloture - gagne', perdu: 'Cloture - perdu' },
    niv: { eleve: 'Eleve', modere: 'Modere', moyen: 'Modere' },
  },
  ctr: { stat: { expire: 'Expiré', resilie: 'Résilié', 'en negociation': 'En négociation' } },
  cons: { stat: { repondu: 'Répondu', cloture: 'Clôturé', cloturee: 'Clôturé' } },
};

// Réécrit les variantes connues des statuts et niveaux. Rend le nombre de valeurs changées.
function sjNormalize(db) {
  db = db || DB;
  let changes = 0;
  Object.keys(_REG_CANONIQUES).forEach(function (reg) {
    const tables = _REG_CANONIQUES[reg];
    (Array.isArray(db[reg]) ? db[reg] : []).forEach(function (r) {
      if (!r || typeof r !== 'object') return;
      Object.keys(tables).forEach(function (champ) {
        if (typeof r[champ] !== 'string') return;
        // Propres seulement : « __proto__ » ou « constructor » importés restent des textes.
        const cle = sjKey(r[champ]);
        const canon = Object.prototype.hasOwnProperty.call(tables[champ], cle) ? tables[champ][cle] : undefined;
        if (canon !== undefined && canon !== r[champ]) { r[champ] = canon; changes++; }
      });
    });
  });
  return changes;
}

// Choisit value dans une liste ; une valeur inconnue (venue d'un import) y est ajoutée pour être gardée.
function setSel(selectId, value) {
  const sel = document.getElementById(selectId);
  if (!sel) return;
  const v = value === null || value === undefined ? '' : String(value);
  if (v === '') { sel.selectedIndex = sel.options.length ? 0 : -1; return; }
  for (let i = 0; i < sel.options.length; i++) {
    if (sel.options[i].value === v) { sel.selectedIndex = i; return; }
  }
  const o = document.createElement('option');
  o.value = v;
  o.textContent = v;
  sel.appendChild(o);
  sel.value = v;
}
