// Les textes de la suite tels qu'ils sont servis : le français des noms propres.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { RACINE } = require('./charger.js');

// Chaque fichier texte servi, fragments de Zezevovovo compris, sans les packs des codes (données).
function fichiersServis(dossier = path.join(RACINE, 'pages')) {
  const liste = [];
  for (const e of fs.readdirSync(dossier, { withFileTypes: true })) {
    const p = path.join(dossier, e.name);
    if (e.isDirectory()) { if (e.name !== 'bibliotheque') liste.push(...fichiersServis(p)); }
    else if (/\.(html|js|css|json|txt)$/.test(e.name)) liste.push(p);
  }
  return liste;
}

test('« Ordalis » s’élide : jamais « de Ordalis »', () => {
  const fautes = [];
  const fichiers = fichiersServis().concat(path.join(RACINE, 'shell', 'donnees', 'copies.h'));
  for (const f of fichiers) {
    const t = fs.readFileSync(f, 'utf8');
    for (const m of t.matchAll(/\b[dD]e Ordalis\b/g)) fautes.push(path.relative(RACINE, f) + ' : ' + t.slice(m.index - 20, m.index + 20));
  }
  assert.deepEqual(fautes, []);
  assert.ok(fichiers.length > 50);
});
