// L'export vers l'agenda depuis la carte de Dodevozez dans Chromium : un délai de 48 heures devient
// un événement d'une heure, sans fuseau, rappelé deux heures avant ; le bouton annonce « ✓ n dates
// exportées » pendant 4,5 s.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme, choisir, bulle } = require('./quantieme-commun.js');

// Le texte du bouton ; la coche peut être devenue une icône (icones.js) : elle compte comme « ✓ ».
const texteBouton = (b) => b.evaluate((x) => (x.querySelector('svg.oi') ? '✓' : '') + x.textContent);

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

test('agenda .ics : 48 heures → événement d’une heure et rappel à 2 h ; jours → journée et rappel à 7 jours', async () => {
  const page = await ouvrirQuantieme(nav, '', { quand: '2026-06-19T14:30:00+02:00', contexte: { acceptDownloads: true } });
  await choisir(page, 'refere-lib');
  await page.evaluate(() => { Quantieme.app.depart = new Date(2026, 5, 19, 14, 0); Quantieme.app.dossier = 'Martin'; Quantieme.rafraichir(); });
  const bouton = page.locator('#hero [data-action="ics"]');
  const [telechargement] = await Promise.all([page.waitForEvent('download'), bouton.click()]);
  assert.equal(telechargement.suggestedFilename(), 'martin-quantieme-refere-lib-20260619.ics');
  const texte = require('fs').readFileSync(await telechargement.path(), 'utf8');
  const lignes = texte.replace(/\r\n /g, '').split('\r\n');
  const evenements = texte.split('BEGIN:VEVENT').slice(1).map((b) => b.replace(/\r\n /g, '').split('\r\n'));
  assert.equal(evenements.length, 2);
  assert.ok(evenements[0].includes('DTSTART:20260621T140000'));
  assert.ok(evenements[0].includes('DTEND:20260621T150000'));
  assert.ok(evenements[0].includes('TRIGGER:-PT2H'));
  assert.ok(evenements[1].includes('DTSTART;VALUE=DATE:20260707'));
  assert.ok(evenements[1].includes('TRIGGER:-P7D'));
  assert.ok(lignes.includes('X-WR-CALNAME:Martin — délais'));
  assert.equal(await texteBouton(bouton), '✓ 2 dates exportées');
  assert.equal(await bulle(page), 'Fichier « martin-quantieme-refere-lib-20260619.ics » créé : 2 échéances. Ouvrez-le pour l\'ajouter à votre agenda.');
  await page.waitForFunction(() => document.querySelector('#hero [data-action="ics"]').textContent === 'Ajouter ces dates à mon agenda',
    null, { timeout: 8000 });
  // Une seule étape retenue : « date exportée » au singulier.
  await page.evaluate(() => { Quantieme.app.procedure.etapes.slice(1).forEach((e) => { e.exporte = false; }); Quantieme.rafraichir(); });
  await Promise.all([page.waitForEvent('download'), bouton.click()]);
  assert.equal(await texteBouton(bouton), '✓ 1 date exportée');
  await page.context().close();
});
