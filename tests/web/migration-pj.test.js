// migration.js dans Chromium : déplacement de la base des pièces jointes « lorvane-pj » vers
// « ordalis-pj », sans jamais perdre une pièce.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const PAGE = '<!DOCTYPE html><html><head><meta charset="utf-8"><script src="donnees.js"></script>' +
  '<script src="migration.js"></script></head><body></body></html>';

// Une page neuve (son propre stockage) qui charge migration.js, après `preparer` dans la page.
async function pageAvec(preparer) {
  const page = await nav.nouvellePage();
  await page.route(nav.base + 'essai-migration.html', (r) => r.fulfill({ contentType: 'text/html', body: PAGE }));
  await page.goto(nav.base + 'essai-migration.html');
  if (preparer) {
    await page.evaluate(preparer);
    await page.reload();
  }
  return page;
}

// Outils dans la page : créer une base avec des pièces, lire une base, lister les bases.
const OUTILS = `
  window.creer = (nom, pieces, avecMagasin = true) => new Promise((ok, ko) => {
    const d = indexedDB.open(nom, 1);
    d.onupgradeneeded = () => { if (avecMagasin) d.result.createObjectStore('pieces'); else d.result.createObjectStore('autre'); };
    d.onsuccess = () => {
      const db = d.result;
      if (!avecMagasin) { db.close(); ok(); return; }
      const t = db.transaction('pieces', 'readwrite');
      for (const [k, v] of Object.entries(pieces)) t.objectStore('pieces').put(v, k);
      t.oncomplete = () => { db.close(); ok(); };
      t.onerror = () => ko(t.error);
    };
    d.onerror = () => ko(d.error);
  });
  window.lire = (db) => new Promise((ok) => {
    const sortie = {};
    const c = db.transaction('pieces').objectStore('pieces').openCursor();
    c.onsuccess = () => { const r = c.result; if (!r) { ok(sortie); return; } sortie[r.key] = r.value; r.continue(); };
  });
  window.bases = async () => (await indexedDB.databases()).map((d) => d.name).sort();
`;

test('pièces reprises, la pièce déjà présente gardée, l’ancienne base supprimée', async () => {
  const page = await pageAvec(`${OUTILS}; (async () => {
    await creer('lorvane-pj', { p1: 'A', p2: 'B' });
    await creer('ordalis-pj', { p1: 'Z' });
  })()`);
  const r = await page.evaluate(`${OUTILS}; (async () => {
    const a = ordalisOuvrirPJ(), b = ordalisOuvrirPJ();
    const db = await a;
    const pieces = await lire(db);
    // La suppression de l'ancienne base n'est pas attendue par la page : l'essai l'attend.
    while ((await bases()).includes('lorvane-pj')) await new Promise((ok) => setTimeout(ok, 10));
    return { meme: a === b, pieces, bases: await bases() };
  })()`);
  assert.deepEqual(r, { meme: true, pieces: { p1: 'Z', p2: 'B' }, bases: ['ordalis-pj'] });
  await page.context().close();
});

test('sans ancienne base : aucune n’est créée', async () => {
  const page = await pageAvec();
  const r = await page.evaluate(`${OUTILS}; (async () => {
    const db = await ordalisOuvrirPJ();
    return { magasins: [...db.objectStoreNames], pieces: await lire(db), bases: await bases() };
  })()`);
  assert.deepEqual(r, { magasins: ['pieces'], pieces: {}, bases: ['ordalis-pj'] });
  await page.context().close();
});

test('ancienne base sans « pieces » : laissée telle quelle', async () => {
  const page = await pageAvec(`${OUTILS}; creer('lorvane-pj', {}, false)`);
  const r = await page.evaluate(`${OUTILS}; (async () => {
    await ordalisOuvrirPJ();
    await new Promise((ok) => setTimeout(ok, 200));
    return bases();
  })()`);
  assert.deepEqual(r, ['lorvane-pj', 'ordalis-pj']);
  await page.context().close();
});
