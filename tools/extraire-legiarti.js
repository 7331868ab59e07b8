// Écrit pages/liens-legifrance.js : l'identifiant officiel de l'article cité en premier dans chaque
// base légale de la table, pris dans les textes LEGI de @socialgouv/legi-data (code du travail,
// code de la sécurité sociale, CRPA, code rural). Les autres codes n'y figurent pas : seuls restent
// pour eux les identifiants relevés à la main sur le site officiel (IDENTIFIANTS_RELEVES) ; les
// autres articles gardent un lien de recherche. Usage : node tools/extraire-legiarti.js
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { charger, RACINE } = require('../tests/js/charger.js');

const TEXTES = {
  'C. trav.': 'LEGITEXT000006072050',
  'CSS': 'LEGITEXT000006073189',
  'CRPA': 'LEGITEXT000031366350',
  'C. rur.': 'LEGITEXT000022197698',
};
const IDENTIFIANTS_RELEVES = {
  'CPC|538': 'LEGIARTI000006410858',
  'CPC|908': 'LEGIARTI000048869023',
  'C. civ.|1240': 'LEGIARTI000032041571',
  'C. trav.|L1232-2': 'LEGIARTI000006901000',
  'CJA|L521-2': 'LEGIARTI000006449327',
};

const RE_ARTICLE = /art\.?\s*(?:([LRD])\.?\s?\*?\s?)?(\d[\d.-]*)/i;
const normaliser = (lettre, chiffres) => ((lettre || '') + chiffres).replace(/[\s.*]/g, '').replace(/-$/, '').toUpperCase();

// Numéro d'article → identifiant de la version en vigueur (ou dont l'abrogation est différée).
function articlesEnVigueur(legitext) {
  const fichier = path.join(RACINE, 'node_modules/@socialgouv/legi-data/data', legitext + '.json');
  const carte = new Map();
  (function parcourir(noeud) {
    if (noeud.type === 'article' && noeud.data.num && (noeud.data.etat === 'VIGUEUR' || noeud.data.etat === 'ABROGE_DIFF')) carte.set(noeud.data.num.toUpperCase(), noeud.data.id);
    for (const enfant of noeud.children || []) parcourir(enfant);
  })(JSON.parse(fs.readFileSync(fichier, 'utf8')));
  return carte;
}

function cles(procedures, codes) {
  const voulues = new Set();
  for (const p of procedures) for (const e of p.etapes) {
    let abr = null;
    for (const k of Object.keys(codes)) if (e.texte.includes(k) && (!abr || k.length > abr.length)) abr = k;
    const m = RE_ARTICLE.exec(e.texte);
    if (abr && m) voulues.add(abr + '|' + normaliser(m[1], m[2]));
  }
  return voulues;
}

function main() {
  const contexte = charger(['pages/quantieme-referentiel.js']);
  const procedures = vm.runInContext('PROCEDURES', contexte);
  const codes = vm.runInContext('CODES', contexte);
  const voulues = cles(procedures, codes);
  const sortie = { ...IDENTIFIANTS_RELEVES };
  const absents = [];
  for (const [abr, legitext] of Object.entries(TEXTES)) {
    const carte = articlesEnVigueur(legitext);
    for (const cle of voulues) {
      if (!cle.startsWith(abr + '|')) continue;
      const id = carte.get(cle.slice(abr.length + 1));
      if (id) sortie[cle] = id; else absents.push(cle);
    }
  }
  const lignes = Object.keys(sortie).sort((a, b) => a.localeCompare(b, 'fr', { numeric: true }))
    .map(k => `  ${JSON.stringify(k)}: ${JSON.stringify(sortie[k])},`);
  const texte = `// liens-legifrance.js — identifiant officiel (LEGIARTI) des articles cités en base légale.
// Publie : window.LIENS_LEGIFRANCE, clé « abréviation|numéro » (numéro sans blanc ni point, en capitales).
// Fichier écrit par tools/extraire-legiarti.js ; un article absent garde un lien de recherche.
window.LIENS_LEGIFRANCE = {
${lignes.join('\n')}
};
`;
  fs.writeFileSync(path.join(RACINE, 'pages/liens-legifrance.js'), texte);
  console.log(`${Object.keys(sortie).length} identifiants écrits`);
  if (absents.length) console.log(`introuvables dans les textes en vigueur : ${absents.join(', ')}`);
}

main();
