// Les captures de la visite de Zezevovovo : chaque image citée existe, en JPEG, à la taille annoncée.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { RACINE } = require('./charger.js');

const PAGES = path.join(RACINE, 'pages');

// Largeur et hauteur lues dans le segment SOF d'un JPEG.
function tailleJpeg(octets) {
  assert.equal(octets.readUInt16BE(0), 0xffd8, 'pas un JPEG');
  let i = 2;
  while (i < octets.length) {
    const marque = octets.readUInt16BE(i);
    const longueur = octets.readUInt16BE(i + 2);
    if (marque >= 0xffc0 && marque <= 0xffc3) return [octets.readUInt16BE(i + 7), octets.readUInt16BE(i + 5)];
    i += 2 + longueur;
  }
  throw new Error('segment SOF absent');
}

test('chaque capture citée existe à la taille de ses attributs ; journal.jpg rangé sans être montré', () => {
  const html = fs.readFileSync(path.join(PAGES, 'decouvrir-diligences.html'), 'utf8');
  const images = [...html.matchAll(/<img src="(img\/diligences\/[^"]+)" width="(\d+)" height="(\d+)"/g)];
  assert.equal(images.length, 30);
  for (const [, src, l, h] of images) {
    const fichier = path.join(PAGES, src);
    assert.ok(fs.existsSync(fichier), src);
    assert.deepEqual(tailleJpeg(fs.readFileSync(fichier)), [+l, +h], src);
  }
  const coupees = Object.fromEntries(images.filter(([, , l]) => l === '1136').map(([, s, , h]) => [path.basename(s), +h]));
  assert.deepEqual(coupees, { 'frise.jpg': 556, 'temps.jpg': 439, 'pieces.jpg': 362, 'checklist.jpg': 589 });
  assert.deepEqual(tailleJpeg(fs.readFileSync(path.join(PAGES, 'img', 'diligences', 'journal.jpg'))), [1440, 900]);
});
