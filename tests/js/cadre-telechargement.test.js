// telechargerFichier, le téléchargement commun des pages : un lien `download` sur une adresse d'objet,
// cliqué une fois, et la promesse de ce que la coquille a fait (window.ordalisSortie, posée pendant le
// clic). Sans coquille (navigateur), le fichier est toujours tenu pour écrit.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('vm');
const { charger } = require('./charger.js');

function page(issue) {
  const journal = { liens: [], revoquees: [], minuteries: [] };
  const ctx = charger(['pages/telechargement.js'], { globals: {
    Blob: class { constructor(parts, o) { this.texte = parts.join(''); this.type = o.type; } },
    URL: { createObjectURL: (b) => { journal.blob = b; return 'blob:x'; }, revokeObjectURL: (u) => journal.revoquees.push(u) },
    setTimeout: (f, ms) => journal.minuteries.push([f, ms]),
  } });
  const lien = {
    style: {}, inseree: false,
    click() { journal.liens.push([this.href, this.download, this.inseree]); if (issue !== 'absente') ctx.ordalisSortie = issue(); },
    remove() { this.inseree = false; },
  };
  ctx.document = { createElement: () => lien, body: { appendChild: (a) => { a.inseree = true; } } };
  // Une déclaration de premier niveau : visible des autres scripts, pas propriété de window.
  return { ctx, journal, lien, telecharger: vm.runInContext('telechargerFichier', ctx) };
}

test('l’issue de l’enregistrement : seule une promesse de true annonce un fichier écrit', async () => {
  const cas = [
    ['navigateur, sans coquille', 'absente', true],
    ['enregistré', () => Promise.resolve(true), true],
    ['annulé', () => Promise.resolve(false), false],
    ['échec qui rejette', () => Promise.reject(new Error('disque')), false],
    ['réponse autre que true', () => Promise.resolve('oui'), false],
  ];
  for (const [nom, issue, attendu] of cas) {
    const { journal, lien, telecharger } = page(issue);
    assert.equal(await telecharger('agenda-2026-06-01.csv', 'a;b', 'text/csv;charset=utf-8'), attendu, nom);
    assert.deepEqual(journal.liens, [['blob:x', 'agenda-2026-06-01.csv', true]], nom);
    assert.equal(lien.inseree, false, `${nom} : le lien est retiré`);
    assert.deepEqual([journal.blob.texte, journal.blob.type], ['a;b', 'text/csv;charset=utf-8']);
    // L'adresse vit assez pour que la coquille la lise après le clic, puis est rendue.
    assert.equal(journal.revoquees.length, 0);
    assert.equal(journal.minuteries.length, 1);
    assert.ok(journal.minuteries[0][1] >= 2000 && journal.minuteries[0][1] <= 4000);
    journal.minuteries[0][0]();
    assert.deepEqual(journal.revoquees, ['blob:x']);
  }
});

test('un Blob part tel quel ; un texte sans type devient un flux d’octets', async () => {
  const { ctx, journal, telecharger } = page('absente');
  const pdf = new ctx.Blob(['%PDF'], { type: 'application/pdf' });
  await telecharger('piece.pdf', pdf);
  assert.equal(journal.blob, pdf);
  await telecharger('brut', 'x');
  assert.equal(journal.blob.type, 'application/octet-stream');
});
