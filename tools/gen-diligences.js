#!/usr/bin/env node
// Zezevovovo's page is served as one HTML file and six scripts. They are written as smaller fragments
// under pages/diligences/src/, grouped by what they are about (cadre, formats, profils, registres,
// litige, suivi, echanges, assistant), and joined here. The manifest below says which served script
// each fragment goes into and at which place: the load order is written once, here, not in file names.
//   src/html/*.html                 → pages/diligences.html (in name order)
//   MANIFESTE[script]               → pages/diligences/<script>.js (in the listed order)
// Usage : node tools/gen-diligences.js [dossier pages]   (also called by the embedding step)
'use strict';
const fs = require('fs');
const path = require('path');

// Served script → its fragments (paths under src/), in load order. Every .js under src/ is listed once.
const MANIFESTE = {
  '1-etat-et-profils': [
    'formats/formats.js', 'cadre/etat.js', 'profils/profils.js', 'profils/chiffrement.js', 'profils/pave.js', 'profils/onglets.js',
    'registres/references.js',
  ],
  '2-interface': [
    'cadre/affichage.js', 'cadre/theme.js', 'cadre/navigation.js', 'registres/badges.js',
    'registres/etiquettes.js',
  ],
  '3-dossiers': [
    'formats/echeances.js', 'registres/communs.js', 'registres/formulaires.js', 'registres/societes.js',
    'registres/contrats.js', 'registres/litiges.js', 'registres/consultations.js', 'registres/recherche.js',
    'litige/prescription.js', 'litige/fiche.js', 'litige/frise.js', 'suivi/tableau-regles.js',
    'suivi/tableau-calculs.js', 'cadre/popover.js', 'suivi/accueil.js', 'suivi/alertes.js',
  ],
  '4-outils': [
    'cadre/palette.js', 'echanges/json.js', 'echanges/types.js', 'echanges/csv.js',
    'litige/modeles-historique.js', 'suivi/calendrier.js', 'suivi/statistiques.js', 'suivi/kanban.js',
    'suivi/vue360.js',
  ],
  '5-demarrage': [
    'cadre/menu.js', 'suivi/activite.js', 'cadre/raccourcis.js', 'echanges/page-autonome.js',
    'registres/listes.js', 'litige/point-dossier.js', 'litige/modale-evenement.js', 'litige/checklist.js',
    'suivi/urgences.js', 'suivi/rapport.js',
  ],
  '6-complements': [
    'cadre/demarrage-profil.js', 'cadre/apparence.js', 'cadre/cales.js', 'suivi/journal.js', 'suivi/notes.js',
    'cadre/palette-plus.js', 'assistant/assistant.js', 'echanges/import-csv.js', 'registres/detail.js',
    'echanges/consignes-ia.js', 'litige/pieces-jointes.js', 'litige/temps-honoraires.js',
    'litige/conflits-quantieme.js', 'litige/courriers.js', 'suivi/indicateurs.js', 'suivi/previsionnel.js',
    'suivi/delais-prescription.js', 'echanges/icalendar.js', 'suivi/graphe.js', 'suivi/accueil-demarrage.js',
    'cadre/demarrage.js',
  ],
};
const SCRIPTS = Object.keys(MANIFESTE);

// Every fragment on disk must be in the manifest, and every listed one must exist: a forgotten file
// would silently vanish from the page.
function verifierManifeste(src) {
  const listes = Object.values(MANIFESTE).flat();
  const surDisque = [];
  for (const d of fs.readdirSync(src, { withFileTypes: true })) {
    if (!d.isDirectory() || d.name === 'html') continue;
    for (const n of fs.readdirSync(path.join(src, d.name))) {
      if (n.endsWith('.js') && !n.startsWith('.')) surDisque.push(d.name + '/' + n);
    }
  }
  const doubles = listes.filter((f, i) => listes.indexOf(f) !== i);
  const absents = listes.filter(f => !surDisque.includes(f));
  const oublies = surDisque.filter(f => !listes.includes(f));
  const fautes = [];
  if (doubles.length) fautes.push('listés deux fois : ' + doubles.join(', '));
  if (absents.length) fautes.push('listés mais absents : ' + absents.join(', '));
  if (oublies.length) fautes.push('absents du manifeste : ' + oublies.join(', '));
  if (fautes.length) throw new Error('[gen-diligences] manifeste : ' + fautes.join(' ; '));
}

function fragments(dossier, extension) {
  if (!fs.existsSync(dossier)) return [];
  return fs.readdirSync(dossier)
    .filter(n => n.endsWith(extension) && !n.startsWith('.'))
    .sort()
    .map(n => ({ nom: n, texte: fs.readFileSync(path.join(dossier, n), 'utf8') }));
}

// Writes only when the text changed, so that the build does not redo the embedding for nothing.
function ecrire(fichier, texte) {
  if (fs.existsSync(fichier) && fs.readFileSync(fichier, 'utf8') === texte) return false;
  fs.writeFileSync(fichier, texte);
  return true;
}

function joindre(pages = path.resolve(__dirname, '..', 'pages')) {
  const src = path.join(pages, 'diligences', 'src');
  if (!fs.existsSync(src)) return [];
  verifierManifeste(src);
  const ecrits = [];
  for (const script of SCRIPTS) {
    let texte = `// Fichier produit par tools/gen-diligences.js depuis pages/diligences/src/ (voir son manifeste) : ne pas modifier ici.\n`;
    for (const nom of MANIFESTE[script]) {
      const corps = fs.readFileSync(path.join(src, nom), 'utf8');
      texte += `\n// ---- ${nom} ----\n` + corps + (corps.endsWith('\n') ? '' : '\n');
    }
    const sortie = path.join(pages, 'diligences', script + '.js');
    if (ecrire(sortie, texte)) ecrits.push(sortie);
  }
  const html = fragments(path.join(src, 'html'), '.html');
  if (html.length) {
    const texte = html.map(m => m.texte + (m.texte.endsWith('\n') ? '' : '\n')).join('');
    const sortie = path.join(pages, 'diligences.html');
    if (ecrire(sortie, texte)) ecrits.push(sortie);
  }
  return ecrits;
}

module.exports = { joindre, SCRIPTS, MANIFESTE };

if (require.main === module) {
  const ecrits = joindre(process.argv[2] ? path.resolve(process.argv[2]) : undefined);
  for (const f of ecrits) console.log(`[gen-diligences] ${path.relative(process.cwd(), f)}`);
}
