#!/usr/bin/env node
// Builds the code library's data from @socialgouv/legi-data (official LEGI texts):
//   resources/bibliotheque/<slug>.json.gz   the shipped packs (gzip of the Code's UTF-8 JSON)
//   pages/bibliotheque/catalogue.js         window.ORDALIS_CATALOGUE, every known code
//   pages/bibliotheque/<slug>.js            the web edition's pack scripts (shipped codes only)
//   tests/web/depot/                        the tests' fake repository: catalogue.json, codes/<slug>.json
// Nothing here is committed. Runs again only when the package or this generator changed.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { convertir, slugDe } = require('./codes/convertir');
const { LIVRES, AUTRES } = require('./codes/table');

const RACINE = path.resolve(__dirname, '..');
const PAQUET = path.dirname(require.resolve('@socialgouv/legi-data/package.json'));
const SORTIES = {
  packs: path.join(RACINE, 'resources', 'bibliotheque'),
  pages: path.join(RACINE, 'pages', 'bibliotheque'),
  depot: path.join(RACINE, 'tests', 'web', 'depot'),
};
const TEMOIN = path.join(SORTIES.depot, '.genere');
const SOURCE = 'Données LEGI de la DILA, issues de data.gouv.fr, sous Licence Ouverte 2.0 (Etalab)';

function aJour() {
  if (!fs.existsSync(TEMOIN)) return false;
  const temoin = fs.statSync(TEMOIN).mtimeMs;
  const entrees = [path.join(PAQUET, 'package.json'), __filename,
    ...fs.readdirSync(path.join(__dirname, 'codes')).map(n => path.join(__dirname, 'codes', n))];
  if (!entrees.every(f => fs.statSync(f).mtimeMs < temoin)) return false;
  // Un fichier produit qui manque (effacé à la main) fait tout refaire.
  try {
    const depot = JSON.parse(fs.readFileSync(path.join(SORTIES.depot, 'catalogue.json'), 'utf8'));
    const attendus = [path.join(SORTIES.pages, 'catalogue.js')];
    for (const c of depot.codes) {
      attendus.push(path.join(SORTIES.depot, 'codes', c.slug + '.json'));
      if (c.inclus) attendus.push(path.join(SORTIES.packs, c.slug + '.json.gz'), path.join(SORTIES.pages, c.slug + '.js'));
    }
    return attendus.every(f => fs.existsSync(f));
  } catch {
    return false;
  }
}

function ecrire(fichier, contenu) {
  fs.mkdirSync(path.dirname(fichier), { recursive: true });
  const temporaire = fichier + '.tmp';
  fs.writeFileSync(temporaire, contenu);
  fs.renameSync(temporaire, fichier);
}

function nomsOfficiels() {
  const noms = new Map();
  for (const t of JSON.parse(fs.readFileSync(path.join(PAQUET, 'data', 'index.json'), 'utf8'))) {
    if (t.etat === 'VIGUEUR') noms.set(t.id, t.titrefull || t.titre);
  }
  return noms;
}

function generer() {
  const noms = nomsOfficiels();
  const ligne = (r, livre) => {
    const nom = r.nom || noms.get(r.id);
    if (!nom) throw new Error(`gen-codes : aucun nom pour ${r.ref} (${r.id})`);
    return { slug: slugDe(nom), id: r.id, nom, abrev: r.abrev, ref: r.ref, matiere: r.matiere,
      version: '', articles: 0, taille: 0, inclus: false, livre, texte: !!r.texte };
  };
  const lignes = [...LIVRES.map(r => ligne(r, true)), ...AUTRES.map(r => ligne(r, false))];

  const depot = [];
  for (const l of lignes.filter(l => l.texte)) {
    const arbre = JSON.parse(fs.readFileSync(path.join(PAQUET, 'data', l.id + '.json'), 'utf8'));
    const code = convertir(arbre, l);
    const json = JSON.stringify(code);
    const gz = zlib.gzipSync(Buffer.from(json, 'utf8'), { level: 9 });
    // taille: what a download moves, the compressed copy.
    Object.assign(l, { version: code.version, articles: code.articles.length, taille: gz.length });
    ecrire(path.join(SORTIES.depot, 'codes', l.slug + '.json'), json);
    depot.push(l);
    if (l.livre) {
      l.inclus = true;
      ecrire(path.join(SORTIES.packs, l.slug + '.json.gz'), gz);
      ecrire(path.join(SORTIES.pages, l.slug + '.js'),
        `window.ORDALIS_BIBLIO = window.ORDALIS_BIBLIO || {}; window.ORDALIS_BIBLIO["${l.slug}"] = ${json};\n`);
    }
    console.log(`[gen-codes] ${l.slug} : ${code.articles.length} articles, ${code.sections.length} sections, version ${code.version}`);
  }

  // Shipped codes first in their order, then the others by decreasing article count.
  const autres = lignes.filter(l => !l.livre).sort((a, b) => b.articles - a.articles);
  const ordre = [...lignes.filter(l => l.livre), ...autres];
  const refs = new Set(ordre.map(l => l.ref));
  const slugs = new Set(ordre.map(l => l.slug));
  if (refs.size !== ordre.length || slugs.size !== ordre.length) throw new Error('gen-codes : ref ou slug en double');
  const entree = l => ({ slug: l.slug, id: l.id, nom: l.nom, abrev: l.abrev, ref: l.ref, matiere: l.matiere,
    version: l.version, articles: l.articles, taille: l.taille, inclus: l.inclus });
  const version = depot.map(l => l.version).sort().pop() || '';

  const catalogue = { version, source: SOURCE, codes: ordre.map(entree) };
  ecrire(path.join(SORTIES.pages, 'catalogue.js'),
    `// généré par tools/gen-codes.js, ne pas modifier\nwindow.ORDALIS_CATALOGUE = ${JSON.stringify(catalogue)};\n`);
  ecrire(path.join(SORTIES.depot, 'catalogue.json'),
    JSON.stringify({ version, source: SOURCE, codes: depot.map(entree) }));
  ecrire(TEMOIN, new Date().toISOString() + '\n');
}

if (aJour()) console.log('[gen-codes] à jour');
else generer();
