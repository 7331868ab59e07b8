#!/usr/bin/env node
// Étape de construction : compresse chaque fichier de pages/ (Brotli brut, fenêtre de 22 bits) et
// écrit la table que le programme embarque : un blob des flux mis bout à bout (inclus par .incbin)
// et un fichier C++ qui en donne l'index trié par clé.
// Usage : node tools/embarquer-pages.js <dossier pages> <dossier de sortie>
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const crypto = require('crypto');

const [racine, sortie] = process.argv.slice(2);
if (!racine || !sortie) {
  console.error('usage : embarquer-pages.js <pages> <sortie>');
  process.exit(2);
}

// Les fragments (Zezevovovo, le script des données) sont joints d'abord : la table embarque toujours
// leur dernier état.
require('./gen-diligences.js').joindre(path.resolve(racine));
require('./gen-donnees.js').joindre(path.resolve(racine));
const SOURCES = new Set(['/diligences/src', '/donnees/src']);

// Les fichiers cachés (.DS_Store et semblables) ne sont pas des pages ; les fragments sources ne sont
// pas servis, seuls les fichiers joints le sont.
function lister(dossier, prefixe = '') {
  const noms = [];
  for (const e of fs.readdirSync(dossier, { withFileTypes: true })) {
    if (e.name.startsWith('.')) continue;
    if (e.isDirectory() && SOURCES.has(prefixe + '/' + e.name)) continue;
    const relatif = prefixe + '/' + e.name;
    if (e.isDirectory()) noms.push(...lister(path.join(dossier, e.name), relatif));
    else if (e.isFile()) noms.push(relatif);
  }
  return noms;
}

// La compression la plus forte est lente : chaque flux est gardé sous l'empreinte de son contenu.
const cache = path.join(sortie, 'cache-brotli');
fs.mkdirSync(cache, { recursive: true });
function compresser(octets) {
  const empreinte = crypto.createHash('sha256').update(octets).digest('hex');
  const fichier = path.join(cache, empreinte + '.br');
  if (fs.existsSync(fichier)) return fs.readFileSync(fichier);
  const flux = zlib.brotliCompressSync(octets, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_LGWIN]: 22,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: octets.length,
    },
  });
  fs.writeFileSync(fichier, flux);
  return flux;
}

// Octets de la clé en littéral C++ : l'échappement octal s'arrête à trois chiffres, sans ambiguïté.
function litteral(cle) {
  let s = '"';
  for (const o of Buffer.from(cle, 'utf8')) {
    if (o >= 0x20 && o < 0x7f && o !== 0x22 && o !== 0x5c && o !== 0x3f) s += String.fromCharCode(o);
    else s += '\\' + o.toString(8).padStart(3, '0');
  }
  return s + '"';
}

// Les scripts de pack (bibliotheque/<slug>.js) sont pour l'édition web : le programme lit ses packs
// .json.gz à côté de l'exécutable et n'embarque que le catalogue.
const scriptDePack = cle => /^\/bibliotheque\/[^/]+\.js$/.test(cle) && cle !== '/bibliotheque/catalogue.js';
const cles = lister(racine).filter(cle => !scriptDePack(cle)).sort((a, b) => Buffer.compare(Buffer.from(a, 'utf8'), Buffer.from(b, 'utf8')));
const morceaux = [];
const lignes = [];
let decalage = 0;
for (const cle of cles) {
  const octets = fs.readFileSync(path.join(racine, cle));
  const flux = compresser(octets);
  morceaux.push(flux);
  lignes.push(`    {${litteral(cle)}, kDonnees + ${decalage}, ${flux.length}, ${octets.length}},`);
  decalage += flux.length;
}
morceaux.push(Buffer.alloc(1));  // jamais un blob vide : .incbin d'un fichier vide ne donne pas de symbole sûr

const blob = path.join(sortie, 'pages.br');
fs.writeFileSync(blob, Buffer.concat(morceaux));
const chemin = path.resolve(blob).replace(/\\/g, '\\\\').replace(/"/g, '\\"');
const cpp = `// Produit par tools/embarquer-pages.js : ne pas modifier.
#include "config/pages_embarquees.h"

__asm__(".section .rodata\\n"
        ".balign 16\\n"
        ".global ordalis_pages_donnees\\n"
        ".type ordalis_pages_donnees, @object\\n"
        "ordalis_pages_donnees:\\n"
        ".incbin \\"${chemin.replace(/\\/g, '\\\\').replace(/"/g, '\\"')}\\"\\n"
        ".previous\\n");

extern "C" const std::uint8_t ordalis_pages_donnees[];

namespace ordalis::config {

namespace {
const std::uint8_t* const kDonnees = ordalis_pages_donnees;
const FichierEmbarque kTable[] = {
${lignes.join('\n')}
    {"", nullptr, 0, 0},
};
}  // namespace

std::span<const FichierEmbarque> table_pages() { return {kTable, ${cles.length}}; }

}  // namespace ordalis::config
`;
const cible = path.join(sortie, 'table_pages.cpp');
// Réécrit seulement si le texte change, pour ne pas recompiler pour rien.
if (!fs.existsSync(cible) || fs.readFileSync(cible, 'utf8') !== cpp) fs.writeFileSync(cible, cpp);
const brut = cles.reduce((n, c) => n + fs.statSync(path.join(racine, c)).size, 0);
console.log(`[pages] ${cles.length} fichiers, ${brut} octets, ${decalage} compressés`);
