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

// Ce que la visite dit de la page est vrai du code : onglets de la fiche, colonnes des litiges par
// étape, articles des délais de prescription, forme des références.
test('la visite dit ce que fait la page', () => {
  const html = fs.readFileSync(path.join(PAGES, 'decouvrir-diligences.html'), 'utf8');
  const src = (f) => fs.readFileSync(path.join(PAGES, 'diligences', 'src', f), 'utf8');
  const paragraphe = (titre) => {
    const m = new RegExp('<h3>' + titre + '</h3><p>([\\s\\S]*?)</p>').exec(html);
    assert.ok(m, titre);
    return m[1];
  };
  const onglets = [...src('html/39-page-timeline.html').matchAll(/data-fonglet="[a-z]+"[^>]*>([^<]+)</g)].map((m) => m[1]);
  assert.deepEqual([...paragraphe('La fiche, en cinq onglets').matchAll(/<em>([^<]+)<\/em>/g)].map((m) => m[1]), onglets);
  const colonnes = [...src('suivi/kanban.js').matchAll(/stat: '[^']+', label: '([^']+)'/g)].map((m) => m[1].toLowerCase());
  assert.match(paragraphe('Litiges par étape'), new RegExp('\\(' + colonnes.join(', ') + '\\)'));
  const presc = src('litige/prescription.js').replace(/\./g, '');
  for (const [, art] of paragraphe('Prescription').matchAll(/art\. ([LR]?[\d-]+)/g)) assert.ok(presc.includes(art), 'article ' + art + ' absent des délais');
  assert.match(src('registres/references.js'), /prefixe: 'SOC-', largeur: 0/);
  assert.ok(html.includes('<span class="ref">SOC-1</span>') && !/SOC-0/.test(html), 'les sociétés sont numérotées SOC-1');
  const consultation = src('html/50-modales-registres.html');
  assert.doesNotMatch(consultation, /id="k-(rep|temps|echeance)/);
  assert.doesNotMatch(paragraphe('Sociétés et consultations'), /réponse|temps passé|échéance/);
  assert.match(paragraphe('Sauvegarde et exports'), /exports CSV des contrats et des litiges/);
});
