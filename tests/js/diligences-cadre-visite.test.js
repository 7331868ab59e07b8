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
  const html = visite();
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

// La page de visite, les sources des fragments, et un paragraphe de la visite par son titre.
const visite = () => fs.readFileSync(path.join(PAGES, 'decouvrir-diligences.html'), 'utf8');
const src = (f) => fs.readFileSync(path.join(PAGES, 'diligences', 'src', f), 'utf8');
function paragraphe(html, titre) {
  const m = new RegExp('<h3>' + titre + '</h3><p>([\\s\\S]*?)</p>').exec(html);
  assert.ok(m, titre);
  return m[1];
}

// Ce que la visite dit de la page est vrai du code : onglets de la fiche, colonnes des litiges par
// étape, articles des délais de prescription, forme des références.
test('la visite dit ce que fait la page', () => {
  const html = visite();
  const onglets = [...src('html/39-page-timeline.html').matchAll(/data-fonglet="[a-z]+"[^>]*>([^<]+)</g)].map((m) => m[1]);
  assert.deepEqual([...paragraphe(html, 'La fiche, en cinq onglets').matchAll(/<em>([^<]+)<\/em>/g)].map((m) => m[1]), onglets);
  const colonnes = [...src('suivi/kanban.js').matchAll(/stat: '[^']+', label: '([^']+)'/g)].map((m) => m[1].toLowerCase());
  assert.match(paragraphe(html, 'Litiges par étape'), new RegExp('\\(' + colonnes.join(', ') + '\\)'));
  const presc = src('litige/prescription.js').replace(/\./g, '');
  for (const [, art] of paragraphe(html, 'Prescription').matchAll(/art\. ([LR]?[\d-]+)/g)) assert.ok(presc.includes(art), 'article ' + art + ' absent des délais');
  assert.match(src('registres/references.js'), /prefixe: 'SOC-', largeur: 0/);
  assert.ok(html.includes('<span class="ref">SOC-1</span>') && !/SOC-0/.test(html), 'les sociétés sont numérotées SOC-1');
  const consultation = src('html/50-modales-registres.html');
  assert.doesNotMatch(consultation, /id="k-(rep|temps|echeance)/);
  assert.doesNotMatch(paragraphe(html, 'Sociétés et consultations'), /réponse|temps passé|échéance/);
  assert.match(paragraphe(html, 'Sauvegarde et exports'), /exports CSV des contrats et des litiges/);
});

// Les listes que la visite énumère sont celles du code : modèles de courriers et de checklist,
// fenêtres du prévisionnel, fichiers où l'alerte de conflit cherche l'adversaire, services de l'assistant.
test('la visite énumère ce que le code contient', () => {
  const html = visite();
  const enumeres = (texte) => /\(([^)]+)\)/.exec(texte)[1].split(', ');
  const noms = (code) => [...code.matchAll(/\bnom: '((?:[^'\\]|\\.)+)'/g)].map((m) => m[1].replace(/\\'/g, "'").toLowerCase());
  const courriers = /const SJ_MODELES = \[[\s\S]*?\n\];/.exec(src('litige/courriers.js'))[0];
  assert.deepEqual(enumeres(paragraphe(html, 'Courriers préremplis')), noms(courriers));
  assert.match(paragraphe(html, 'Courriers préremplis'), new RegExp('^' + ['Zéro', 'Un', 'Deux', 'Trois', 'Quatre', 'Cinq', 'Six', 'Sept'][noms(courriers).length] + ' modèles'));
  const checklist = /const CHK_TPLS = \[[\s\S]*?\n\];/.exec(src('litige/checklist.js'))[0];
  assert.deepEqual(enumeres(paragraphe(html, 'Checklist de procédure')), noms(checklist));
  // Cocher une tâche n'écrit rien dans l'historique du litige : la visite ne le dit pas.
  assert.doesNotMatch(src('litige/checklist.js'), /addHist/);
  assert.doesNotMatch(paragraphe(html, 'Checklist de procédure'), /historique/);
  const fenetres = [...src('html/44-page-previsionnel.html').matchAll(/data-r="(\d+)"/g)].map((m) => m[1]);
  assert.match(paragraphe(html, 'Prévisionnel'), new RegExp(fenetres.slice(0, -1).join(', ') + ' ou ' + fenetres.at(-1) + ' mois'));
  assert.doesNotMatch(paragraphe(html, 'Prévisionnel'), /montant/, 'le prévisionnel compte des échéances, sans montants');
  // L'alerte cherche l'adversaire dans ces fichiers, et dans eux seuls.
  const conflits = /function sjConflits[\s\S]*?\n}/.exec(src('litige/conflits-quantieme.js'))[0];
  const fichiers = new Set([...conflits.matchAll(/of DB\.(\w+)/g)].map((m) => m[1]));
  const dits = { soc: /sociétés clientes/, ctr: /client d'un contrat/, lit: /autre (dossier|litige)|partie/, cons: /consultation/ };
  for (const [f, re] of Object.entries(dits)) assert.equal(re.test(paragraphe(html, 'Alerte de conflit d\'intérêts')), fichiers.has(f), 'alerte de conflit : ' + f);
  assert.match(src('litige/conflits-quantieme.js'), /confirm\('Conflit d\\'intérêts possible/);
  const services = [...src('assistant/assistant.js').matchAll(/^ {2}\w+: \{ name: '([^']+)'/gm)].map((m) => m[1]);
  const cites = /interroge (.+) avec votre propre clé/.exec(paragraphe(html, 'Assistant IA'))[1].split(/, | ou /);
  assert.deepEqual(cites.slice().sort(), services.slice().sort());
  // Ce qui part chez le service : les derniers messages de la conversation, questions et réponses.
  assert.match(src('assistant/assistant.js'), /aiCallAPI\(aiConversationHistory\.slice\(-10\)\)/);
  assert.match(html, /Seuls les messages de la conversation \(vos questions et les réponses déjà reçues\) partent/);
});
