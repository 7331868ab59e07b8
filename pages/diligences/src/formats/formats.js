// Formats de Zezevovovo, chargés avant tout le reste : montants, dates, échappement, téléchargements.
// Un seul lecteur et un seul écrivain de chaque, que toute la page appelle par leur nom (aucun alias).
// Rien ici ne lit l'horloge ni ne touche le document au chargement : « aujourd'hui » est un argument.
// Publie : esc, sjMontantLu, sjMontantTexte, sjNombreTexte, sjIso, sjDateReelle, sjHeureReelle,
// fmtDate, sjEcartJours, sjTelecharger.
'use strict';

// Tout texte venu de l'utilisateur ou d'un import passe par ici avant d'entrer dans du balisage.
function esc(v) {
  if (v === undefined || v === null) return '';
  return String(v).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;').replace(/'/g, '&#39;');
}

// ---- Montants ----

// Un montant saisi est gardé tel qu'écrit ; il vaut le nombre décimal écrit au début du texte
// (point décimal), 0 sans nombre : « 1200,50 » vaut 1200, « 12 000 » vaut 12.
function sjMontantLu(v) {
  if (typeof v === 'number') return isFinite(v) ? v : 0;
  const m = /^\s*([-+]?(?:\d+(?:\.\d*)?|\.\d+))/.exec(v === undefined || v === null ? '' : String(v));
  return m ? parseFloat(m[1]) : 0;
}

// Un nombre au format français, groupes séparés par une espace insécable (U+00A0, jamais l'espace
// fine de Intl) ; au plus `decimales` décimales, exactement autant avec `fixes`.
const _sjFormatsNombre = new Map();
function sjNombreTexte(n, decimales, fixes) {
  const max = decimales === undefined ? 3 : decimales;
  const cle = max + (fixes ? 'f' : '');
  if (!_sjFormatsNombre.has(cle)) {
    _sjFormatsNombre.set(cle, new Intl.NumberFormat('fr-FR', { minimumFractionDigits: fixes ? max : 0, maximumFractionDigits: max }));
  }
  const x = Number(n);
  return _sjFormatsNombre.get(cle).format(isFinite(x) ? x : 0).replace(/[\u202f\u00a0]/g, '\u00a0');
}

// Le texte en euros d'un nombre : « 12 000 € ». Options : decimales (3 au plus par défaut), fixes
// (toujours autant de décimales), espace (avant « € », une espace ordinaire par défaut).
function sjMontantTexte(n, options) {
  const o = options || {};
  return sjNombreTexte(n, o.decimales, o.fixes) + (o.espace === undefined ? ' ' : o.espace) + '€';
}

// ---- Dates ----

// La date locale de `d` en AAAA-MM-JJ.
function sjIso(d) {
  return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
}

// Vrai pour une date du calendrier écrite AAAA-MM-JJ, suivie ou non d'une heure ISO (T10:00, secondes,
// fuseau) : le 30 février ou « mars 2026 » ne le sont pas. Une date venue d'un fichier n'est gardée
// que si elle passe ici.
function sjDateReelle(v) {
  if (typeof v !== 'string') return false;
  const m = /^(\d{4})-(\d{2})-(\d{2})(T([01]\d|2[0-3]):[0-5]\d(:[0-5]\d(\.\d{1,9})?)?(Z|[+-]([01]\d|2[0-3]):[0-5]\d)?)?$/.exec(v);
  if (!m) return false;
  const a = +m[1], mo = +m[2], j = +m[3];
  if (mo < 1 || mo > 12 || j < 1) return false;
  return j <= new Date(Date.UTC(a, mo, 0)).getUTCDate();
}

// Vrai pour une heure HH:MM (secondes permises), celle du champ d'heure d'audience.
function sjHeureReelle(v) {
  return typeof v === 'string' && /^([01]\d|2[0-3]):[0-5]\d(:[0-5]\d)?$/.test(v);
}

// 'AAAA-MM-JJ' → 'JJ/MM/AAAA' ; une date et heure ISO donne sa date ; une date déjà écrite JJ/MM/AAAA
// revient telle quelle. Tout autre texte donne « – » : le résultat ne porte que des chiffres et des
// barres, jamais le texte d'origine.
function fmtDate(s) {
  if (s === undefined || s === null || s === '') return '–';
  let t = String(s);
  const fr = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(t);
  if (fr) t = fr[3] + '-' + fr[2] + '-' + fr[1];
  if (!sjDateReelle(t)) return '–';
  return t.slice(8, 10) + '/' + t.slice(5, 7) + '/' + t.slice(0, 4);
}

// Jours calendaires entiers du jour `aujourdhui` (Date) à la date locale écrite dans les dix premiers
// caractères de `iso` ; NaN pour un texte sans trois parties numériques. Compté en jours UTC pour
// qu'un changement d'heure ne décale rien.
function sjEcartJours(iso, aujourdhui) {
  if (typeof iso !== 'string') return NaN;
  const p = /^(\d+)-(\d+)-(\d+)$/.exec(iso.slice(0, 10));
  if (!p) return NaN;
  const cible = Date.UTC(+p[1], +p[2] - 1, +p[3]);
  const jour = Date.UTC(aujourdhui.getFullYear(), aujourdhui.getMonth(), aujourdhui.getDate());
  return Math.round((cible - jour) / 86400000);
}

// ---- Téléchargements ----

// Propose le fichier `nom` (telechargement.js) : une promesse de true/false, true quand le fichier a
// été écrit.
function sjTelecharger(nom, contenu, type) {
  return telechargerFichier(nom, contenu, type);
}
