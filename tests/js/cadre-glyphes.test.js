// Chaque caractère que les pages peuvent montrer a une police sur la machine que scripts/installer
// prépare : un pictogramme sans police devient une boîte vide dans la fenêtre de bureau.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const RACINE = path.resolve(__dirname, '..', '..');

// Les fichiers servis tels qu'ils sont suivis (les polices des pages ne couvrent que le latin : au-delà,
// le moteur cherche dans les polices du système).
function fichiersServis() {
  const liste = execFileSync('git', ['ls-files', 'pages'], { cwd: RACINE, encoding: 'utf8' }).split('\n');
  return liste.filter((f) => /\.(js|html|css|json)$/.test(f));
}

// Au-delà du latin étendu, hors diacritiques combinants et sélecteurs de variante (sans glyphe).
function aDessiner(c) {
  const n = c.codePointAt(0);
  return n > 0x24f && !(n >= 0x300 && n < 0x370) && !(n >= 0xfe00 && n <= 0xfe0f) && n !== 0x200d;
}

test('chaque caractère hors du latin des pages a une police installée', () => {
  const caracteres = new Set();
  for (const f of fichiersServis()) {
    for (const c of fs.readFileSync(path.join(RACINE, f), 'utf8')) if (aDessiner(c)) caracteres.add(c);
  }
  assert.ok(caracteres.has('📌'), 'la liste lit bien les fichiers servis');
  const sansPolice = [...caracteres].filter((c) => {
    const hex = c.codePointAt(0).toString(16);
    return execFileSync('fc-list', [':charset=' + hex, 'family'], { encoding: 'utf8' }).trim() === '';
  });
  assert.deepEqual(sansPolice.map((c) => c + ' U+' + c.codePointAt(0).toString(16).toUpperCase()), []);
});
