// migration.js hors navigateur : le renommage de la clé de dernière sauvegarde, et l'ouverture de la
// base des pièces quand IndexedDB manque.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const cas = [ // départ, attendu, pourquoi
  [{ lorvane_derniere_sauvegarde: '2024' }, { ordalis_derniere_sauvegarde: '2024' }, 'seule l’ancienne'],
  [{ lorvane_derniere_sauvegarde: '2024', ordalis_derniere_sauvegarde: '2025' },
    { ordalis_derniere_sauvegarde: '2025' }, 'la courante l’emporte'],
  [{ ordalis_derniere_sauvegarde: '2025', x: '1' }, { ordalis_derniere_sauvegarde: '2025', x: '1' }, 'rien à faire'],
  [{}, {}, 'vide'],
];
for (const [depart, attendu, pourquoi] of cas) {
  test(`clé de dernière sauvegarde : ${pourquoi}`, () => {
    const ctx = charger(['pages/migration.js'], { stockage: depart });
    assert.deepEqual(Object.fromEntries(ctx.localStorage.m), attendu);
  });
}

test('stockage inaccessible : rien ne remonte', () => {
  const refuse = { getItem() { throw new Error('SecurityError'); } };
  assert.doesNotThrow(() => charger(['pages/migration.js'], { globals: { localStorage: refuse } }));
});

test('sans IndexedDB : rejet « IndexedDB indisponible », puis nouvel essai', async () => {
  const ctx = charger(['pages/migration.js']);
  const a = ctx.ordalisOuvrirPJ();
  assert.equal(ctx.ordalisOuvrirPJ(), a);
  await assert.rejects(a, { message: 'IndexedDB indisponible' });
  const b = ctx.ordalisOuvrirPJ();
  assert.notEqual(b, a);
  await assert.rejects(b, { message: 'IndexedDB indisponible' });
});
