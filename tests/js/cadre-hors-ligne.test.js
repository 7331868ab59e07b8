// L'édition web : la liste hors ligne du service worker et le manifeste.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { RACINE } = require('./charger.js');

const PAGES = path.join(RACINE, 'pages');
const SW = fs.readFileSync(path.join(PAGES, 'sw.js'), 'utf8');

function coquille() {
  const ecouteurs = {};
  const ctx = vm.createContext({ self: { addEventListener: (n, f) => { ecouteurs[n] = f; }, location: { origin: 'http://x' } }, URL, Request: class {} });
  // Sans importScripts, le catalogue n'est pas lu : la liste fixe seule.
  vm.runInContext(SW + '\n;globalThis.__c = { VERSION, COQUILLE, STATIQUE };', ctx);
  return { ...JSON.parse(JSON.stringify({ VERSION: ctx.__c.VERSION, COQUILLE: ctx.__c.COQUILLE })), STATIQUE: ctx.__c.STATIQUE, ecouteurs };
}

// Le worker tel qu'il tourne : son global est `self`, importScripts lit un fichier de pages/.
test('l’installation met en cache les scripts des codes livrés, et eux seuls', async () => {
  const ecouteurs = {};
  const demandes = [];
  const g = vm.createContext({ URL, location: { origin: 'http://x' } });
  Object.assign(g, {
    self: g, addEventListener: (n, f) => { ecouteurs[n] = f; }, skipWaiting: async () => {},
    Request: class { constructor(a) { this.adresse = a; } },
    caches: { open: async () => ({ addAll: async (l) => { demandes.push(...l.map(r => r.adresse)); } }) },
    importScripts: (a) => vm.runInContext(fs.readFileSync(path.join(PAGES, a), 'utf8'), g),
  });
  vm.runInContext(SW, g);
  let attente;
  ecouteurs.install({ waitUntil: p => { attente = p; } });
  await attente;
  const livres = JSON.parse(JSON.stringify(g.ORDALIS_CATALOGUE.codes)).filter(c => c.inclus).map(c => 'bibliotheque/' + c.slug + '.js');
  assert.ok(livres.length > 0);
  assert.deepEqual(demandes.filter(a => a.startsWith('bibliotheque/') && a !== 'bibliotheque/catalogue.js'), [...livres]);
  for (const a of livres) assert.ok(fs.existsSync(path.join(PAGES, a)), a);
});

// Le nombre d'adresses suit les fichiers servis (voir plus bas) : seuls l'ordre et l'unicité sont fixés.
test('la coquille : adresses uniques, dans l’ordre, version ordalis-v57', () => {
  const { VERSION, COQUILLE } = coquille();
  assert.equal(VERSION, 'ordalis-v57');
  assert.equal(new Set(COQUILLE).size, COQUILLE.length);
  assert.deepEqual(COQUILLE.slice(0, 3), ['./', 'Hub.html', 'index.html']);
  assert.deepEqual(COQUILLE.slice(-4), ['icons/favicon.svg', 'icons/icon-180.png', 'icons/icon-192.png', 'icons/icon-512.png']);
  assert.equal(COQUILLE.filter(a => a.endsWith('.woff2')).length, 16);
  for (const absent of ['sw.js', 'fonts/LICENCE-POLICES.txt']) assert.ok(!COQUILLE.includes(absent));
  assert.ok(!COQUILLE.some(a => a.startsWith('img/') || a.includes('/src/')));
});

// L'installation met toute la coquille en cache ou rien : une seule adresse absente et le site
// n'est jamais disponible hors ligne.
test('chaque fichier de la coquille existe', () => {
  const { COQUILLE } = coquille();
  assert.deepEqual(COQUILLE.filter(a => a !== './' && !fs.existsSync(path.join(PAGES, a))), []);
});

// Ce que chaque page charge (scripts, feuilles) doit être dans la copie hors ligne, sans quoi la page
// s'y ouvre à moitié. Les images et les polices se mettent en cache à la première vue.
test('chaque script et chaque feuille d’une page servie est dans la coquille', () => {
  const { COQUILLE } = coquille();
  const manquants = [];
  for (const nom of fs.readdirSync(PAGES).filter(n => n.endsWith('.html'))) {
    const html = fs.readFileSync(path.join(PAGES, nom), 'utf8');
    for (const m of html.matchAll(/<(?:script[^>]*\ssrc|link[^>]*\shref)="([^"#?:]+\.(?:js|css))"/g)) {
      if (!COQUILLE.includes(m[1])) manquants.push(`${nom} → ${m[1]}`);
    }
  }
  assert.deepEqual(manquants, []);
});

test('les fichiers servis qui accompagnent la coquille existent aussi', () => {
  const autres = ['sw.js', 'fonts/LICENCE-POLICES.txt', 'Rivivirorurave.html', 'index.html', 'confidentialite.html'];
  for (const o of ['arret', 'codes', 'considerant', 'diligences', 'memo', 'quantieme']) {
    autres.push(`img/vides/${o}-jour.webp`, `img/vides/${o}-nuit.webp`);
  }
  for (const f of autres) assert.ok(fs.existsSync(path.join(PAGES, f)), f);
});

test('STATIQUE : polices et images seulement', () => {
  const { STATIQUE } = coquille();
  const cas = [['/fonts/a.woff2', true], ['/icons/i.png', true], ['/icons/f.svg', true], ['/img/x.jpg', true],
    ['/img/vides/memo-jour.webp', false], ['/Hub.html', false], ['/style.css', false], ['/a.png?x', false]];
  for (const [p, attendu] of cas) assert.equal(STATIQUE.test(p), attendu, p);
});

test('le manifeste, membres dans l’ordre', () => {
  const m = JSON.parse(fs.readFileSync(path.join(PAGES, 'manifest.json'), 'utf8'));
  assert.deepEqual(Object.keys(m), ['name', 'short_name', 'description', 'start_url', 'scope', 'display',
    'orientation', 'background_color', 'theme_color', 'icons']);
  assert.match(m.name, /^Ordalis — \S/);
  assert.equal(m.description, "Zeredo devo, dovoru d'uraru, codes & articles, Zezevovovo, Duzaroduzov, Dodevozez.");
  assert.deepEqual([m.short_name, m.start_url, m.scope, m.display, m.orientation, m.background_color, m.theme_color],
    ['Ordalis', 'Hub.html', './', 'standalone', 'portrait', '#F7F6F2', '#131316']);
  assert.deepEqual(m.icons, [
    { src: 'icons/icon-192.png', sizes: '192x192', type: 'image/png' },
    { src: 'icons/icon-512.png', sizes: '512x512', type: 'image/png' },
    { src: 'icons/icon-180.png', sizes: '180x180', type: 'image/png' }]);
});

test('chaque page charge donnees.js en premier script', () => {
  for (const nom of fs.readdirSync(PAGES).filter(n => n.endsWith('.html'))) {
    const html = fs.readFileSync(path.join(PAGES, nom), 'utf8');
    const premier = /<script\b[^>]*>/i.exec(html);
    assert.ok(premier, nom);
    assert.match(premier[0], /src="donnees\.js"/, nom);
    assert.ok(!/defer|async/.test(premier[0]), nom);
  }
});
