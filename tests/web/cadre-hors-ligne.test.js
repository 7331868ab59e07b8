// Le service worker dans Chromium : la coquille mise en cache à l'installation, les anciennes copies
// supprimées, et hors ligne la copie sans sa requête, ou l'accueil à défaut.
// Servi depuis une copie de pages/ telle qu'elle est livrée : l'installation exige toute la liste.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { ouvrirNavigateur, RACINE_PAGES } = require('./navigateur.js');

function coquille() {
  const sw = fs.readFileSync(path.join(RACINE_PAGES, 'sw.js'), 'utf8');
  return JSON.parse(sw.match(/const COQUILLE = (\[[\s\S]*?\]);/)[1].replace(/'/g, '"').replace(/,\s*\]$/, ']'));
}

let nav, dossier;
// Les codes livrés d'après le catalogue généré.
function packsLivres() {
  const t = fs.readFileSync(path.join(RACINE_PAGES, 'bibliotheque', 'catalogue.js'), 'utf8');
  const cat = JSON.parse(t.slice(t.indexOf('=') + 1).trim().replace(/;$/, ''));
  return cat.codes.filter(c => c.inclus).map(c => 'bibliotheque/' + c.slug + '.js');
}

test.before(async () => {
  dossier = fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-hors-ligne-'));
  fs.cpSync(RACINE_PAGES, dossier, { recursive: true });
  nav = await ouvrirNavigateur({ racine: dossier });
});
test.after(async () => {
  await nav.fermer();
  fs.rmSync(dossier, { recursive: true, force: true });
});

test('installation, activation, puis réponses hors ligne', async () => {
  const page = await nav.nouvellePage();
  await page.goto(nav.base + 'confidentialite.html');
  await page.evaluate(() => caches.open('ordalis-v54').then(c => c.put('vieux', new Response('x'))));
  await page.goto(nav.base + 'Hub.html');
  // Les packs des codes livrés pèsent plusieurs mégaoctets : l'installation prend son temps.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 90000 });
  const etat = await page.evaluate(async () => {
    const noms = await caches.keys();
    const c = await caches.open('ordalis-v57');
    return { noms, entrees: (await c.keys()).map(r => new URL(r.url).pathname) };
  });
  assert.deepEqual(etat.noms, ['ordalis-v57']);
  const livres = packsLivres();
  assert.ok(livres.length > 0);
  assert.equal(etat.entrees.length, coquille().length + livres.length);
  for (const a of livres) assert.ok(etat.entrees.includes('/' + a), a);
  for (const a of ['/', '/Hub.html', '/pwa.js', '/fonts/ZillaSlab-700-latin-ext.woff2', '/diligences/6-complements.js',
    '/diligences.css', '/decouvrir-diligences.html', '/quantieme/app.js', '/quantieme/suivi.css']) {
    assert.ok(etat.entrees.includes(a), a);
  }
  assert.ok(!etat.entrees.includes('/sw.js'));

  const titre = (fs.readFileSync(path.join(dossier, 'quantieme.html'), 'utf8').match(/<title>([^<]*)<\/title>/) || [])[1];
  await page.context().setOffline(true);
  await page.goto(nav.base + 'quantieme.html?agenda=1', { waitUntil: 'domcontentloaded' });
  assert.equal(await page.title(), titre);
  assert.ok(page.url().endsWith('quantieme.html?agenda=1'));
  // Un code livré se lit hors ligne : son script, jamais l'accueil à sa place.
  const pack = await page.evaluate(a => fetch(a).then(async r => ({ type: r.headers.get('content-type'), debut: (await r.text()).slice(0, 40) })), packsLivres()[0]);
  assert.match(pack.type, /javascript/);
  assert.doesNotMatch(pack.debut, /^</);
  await page.goto(nav.base + 'jamais-vu.html');
  assert.equal(await page.title(), 'Ordalis');
  assert.equal(await page.locator('#recherche-globale').count(), 1);
  await page.context().close();
});
