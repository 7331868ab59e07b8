// Délais de prescription d'un litige : la règle (type), la date de référence, la fin du délai.
// Publie : PRESC, PRESC_NOMS, prescNom, detectType, getDateRef, calcPresc, pdDuree,
// pdRel (sjLitige : les aides _lit… que se partagent les fragments du litige, dont ses dates).
// Pur : rien ici ne lit le document ni le stockage ; « aujourd'hui » peut être passé en argument.
// Attend : sjEcartJours, sjIso, sjLitige.
'use strict';

const PRESC = {
  Civil: { y: 5, l: '5 ans — art. 2224 C.civ. (droit commun)' },
  Commercial: { y: 5, l: '5 ans — L.110-4 C.com. (obligations commerciales)' },
  Social: { y: 1, m: 12, l: '12 mois — L.1471-1 al. 2 C.trav. (contestation rupture)' },
  'Pénal': { y: 6, l: '6 ans — art. 8 CPP (délit)' },
  PI: { y: 5, l: '5 ans — L.615-8 CPI (brevet/marque)' },
  ViceCache: { y: 2, l: '2 ans depuis découverte — art. 1648 C.civ. (vices cachés fournisseur) + butoir 20 ans depuis vente' },
  NonConformite: { y: 5, l: '5 ans depuis découverte — art. 2224 C.civ. (non-conformité livraison fournisseur/négoce)' },
  GarantieDecennale: { y: 10, l: '10 ans depuis réception — art. 1792 C.civ. (garantie décennale constructeur)' },
  GarantieBiennale: { y: 2, l: '2 ans depuis réception — art. 1792-3 C.civ. (garantie bon fonctionnement)' },
  GarantieParfaitAchevement: { y: 1, l: '1 an depuis réception — art. 1792-6 C.civ. (parfait achèvement)' },
};

const PRESC_NOMS = {
  ViceCache: 'Vices cachés',
  NonConformite: 'Non-conformité (fournisseur)',
  GarantieDecennale: 'Garantie décennale',
  GarantieBiennale: 'Garantie biennale',
  GarantieParfaitAchevement: 'Parfait achèvement',
  PI: 'Propriété intellectuelle',
};

function prescNom(t) {
  return Object.prototype.hasOwnProperty.call(PRESC_NOMS, t) ? PRESC_NOMS[t] : t;
}

// Minuscules sans accents : « propriété intellectuelle » doit trouver la même règle que
// « propriete intellectuelle », et « contrefacon » que « contrefaçon ».
function _litPlat(v) {
  return sansAccents(v).toLowerCase();
}

// Règles de détection, la première qui s'applique gagne. j : la juridiction, n : notes et objet.
const _LIT_DETECTION = [
  ['Social', (j, n) => j.includes('prud') || n.includes('prud') || n.includes('travail')],
  ['PI', (j, n) => ['brevet', 'contrefaçon', 'propriete intellectuelle'].some((m) => n.includes(_litPlat(m)))],
  ['ViceCache', (j, n) => ['vice cach', 'vices cach', 'malfaçon fournisseur', 'vice rédhibitoire'].some((m) => n.includes(_litPlat(m)))],
  ['NonConformite', (j, n) => ['non-conformit', 'non conformit', 'livraison', 'négoce', 'negoce', 'fournisseur'].some((m) => n.includes(_litPlat(m)))],
  ['GarantieDecennale', (j, n) => ['décennale', 'decennale', 'art. 1792'].some((m) => n.includes(_litPlat(m)))],
  ['GarantieBiennale', (j, n) => n.includes('biennale') || n.includes('bon fonctionnement')],
  ['GarantieParfaitAchevement', (j, n) => n.includes('parfait achevement')],
  ['Commercial', (j, n) => j.includes('commerce') || n.includes('commercial')],
  ['Pénal', (j, n) => ['pénal', 'penal', 'escroquerie', 'plainte'].some((m) => n.includes(_litPlat(m)))],
];

function detectType(l) {
  l = l || {};
  if (l.type_presc && Object.prototype.hasOwnProperty.call(PRESC, l.type_presc)) return l.type_presc;
  const j = _litPlat(l.jur);
  const n = _litPlat(l.notes) + ' ' + _litPlat(l.obj);
  for (const [type, regle] of _LIT_DETECTION) if (regle(j, n)) return type;
  return 'Civil';
}

// Date locale (minuit) d'un texte AAAA-MM-JJ, ou null.
function _litDate(iso) {
  const m = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(String(iso == null ? '' : iso).trim());
  if (!m) return null;
  const d = new Date(+m[1], +m[2] - 1, +m[3]);
  return isNaN(d) ? null : d;
}

function _litMinuit(d) {
  const x = d instanceof Date ? d : new Date(d == null ? Date.now() : d);
  return new Date(x.getFullYear(), x.getMonth(), x.getDate());
}

// Jours calendaires entiers de a vers b (minuits locaux ; l'arrondi absorbe les changements d'heure).
function _litEcart(a, b) { return sjEcartJours(sjIso(_litMinuit(b)), _litMinuit(a)); }

// La date de découverte, sinon d'ouverture, sinon null (une date locale à minuit).
function getDateRef(l) {
  l = l || {};
  return _litDate(l.date_dec) || _litDate(l.date) || null;
}

// La durée d'une règle en mois (12 mois pour la rupture du contrat de travail, sinon y ans).
function _litMoisRegle(rule) {
  return rule && rule.m ? rule.m : 12 * (rule ? rule.y : 0);
}

// Le même quantième n mois plus tard ; sans lui dans le mois d'arrivée, le dernier jour de ce mois
// (un 29 février plus un an donne le 28 février, comme les délais de procédure).
function _litPlusMois(d, n) {
  const cible = new Date(d.getFullYear(), d.getMonth() + n, 1);
  const dernier = new Date(cible.getFullYear(), cible.getMonth() + 1, 0).getDate();
  return new Date(cible.getFullYear(), cible.getMonth(), Math.min(d.getDate(), dernier));
}

// Actes qui interrompent la prescription : les assignations datées, dans l'ordre des dates.
function _litActesInterruptifs(l) {
  return (Array.isArray(l.events) ? l.events : [])
    .filter((e) => e && /^assignation/.test(_litPlat(e.type).trim()) && _litDate(e.date))
    .map((e) => ({ date: _litDate(e.date), type: String(e.type) }))
    .sort((a, b) => a.date - b.date);
}

// État de prescription d'un litige ; auj (facultatif) fixe « aujourd'hui ».
// Le dernier jour du délai compte encore : la prescription n'est acquise que le lendemain.
// Une assignation faite au plus tard ce dernier jour (et déjà faite aujourd'hui) interrompt le délai, qui repart
// en entier de sa date ; quand ce nouveau délai est lui-même écoulé, l'instance peut encore le tenir
// en suspens : le litige est « à recalculer », jamais prescrit.
function calcPresc(l, auj) {
  l = l || {};
  const type = detectType(l);
  const rule = PRESC[type];
  const ref = getDateRef(l);
  if (!ref) return { type, rule, dateRef: null };
  const mois = _litMoisRegle(rule);
  const maintenant = auj == null ? new Date() : auj;
  const prescInitiale = _litPlusMois(ref, mois);
  let debut = ref, presc = prescInitiale, acte = null;
  for (const a of _litActesInterruptifs(l)) {
    if (_litEcart(presc, a.date) > 0 || _litEcart(maintenant, a.date) > 0) continue;
    acte = a;
    debut = a.date;
    presc = _litPlusMois(a.date, mois);
  }
  const rem = _litEcart(maintenant, presc);
  const total = _litEcart(debut, presc);
  const ecoule = _litEcart(debut, maintenant);
  const pct = total > 0 ? Math.min(1, Math.max(0, ecoule / total)) : 1;
  const recalculer = !!acte && rem < 0;
  return {
    type, rule, dateRef: ref,
    dateRefLabel: _litDate(l.date_dec) ? 'Découverte' : 'Ouverture',
    presc, rem, pct,
    expired: rem < 0 && !acte,
    urgent: rem >= 0 && rem < 365,
    interrompue: !!acte,
    acte: acte ? acte.date : null,
    acteType: acte ? acte.type : '',
    prescInitiale,
    recalculer,
  };
}

function pdDuree(n) {
  const a = Math.abs(n);
  if (a >= 730) return Math.floor(a / 365) + ' ans';
  if (a >= 60) return Math.floor(a / 30) + ' mois';
  return a + ' jour' + (a > 1 ? 's' : '');
}

function pdRel(n) {
  if (n === 0) return 'aujourd’hui';
  if (n === 1) return 'demain';
  if (n === -1) return 'hier';
  return n > 1 ? 'dans ' + pdDuree(n) : 'il y a ' + pdDuree(n);
}


Object.assign(sjLitige, { _litDate, _litEcart, _litMinuit });
