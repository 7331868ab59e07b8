// Les impressions de Dodevozez dans Chromium : le suivi du dossier seul à l'impression, la fiche de
// vérification (toutes les étapes, même celles que le suivi écarte) et la feuille de l'agenda.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme, choisir } = require('./quantieme-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

test('suivi du dossier : seul visible à l’impression ; fiche et agenda remplacent son contenu', async () => {
  const page = await ouvrirQuantieme(nav);
  await page.evaluate(() => { window.__impressions = 0; window.print = () => { window.__impressions++; }; });
  await choisir(page, 'ipayer');
  await page.evaluate(() => { Quantieme.app.dossier = 'Martin'; Quantieme.rafraichir(); });
  const rapport = page.locator('#rapport');
  assert.equal(await rapport.isVisible(), false);
  await page.emulateMedia({ media: 'print' });
  assert.equal(await rapport.isVisible(), true);
  assert.equal(await page.locator('#resultat').isVisible(), false);
  assert.equal(await page.locator('#rapport h1').innerText(), 'Martin — Suivi de procédure');
  const texte = await rapport.innerText();
  assert.match(texte, /Avancement\s+0 \/ 2 étapes accomplies/);
  assert.match(texte, /Ce document ne constitue pas une consultation juridique\.$/);
  assert.equal(await page.locator('#rapport tbody tr').count(), 2);

  // La fiche liste aussi une étape masquée, que le suivi laisse de côté.
  await page.evaluate(() => { Quantieme.app.procedure.etapes[1].visible = false; Quantieme.rafraichir(); });
  assert.equal(await page.locator('#rapport tbody tr').count(), 1);
  await page.evaluate(() => Quantieme.imprimerFiche());
  assert.equal(await page.locator('#rapport h1').innerText(), 'Fiche de vérification');
  assert.equal(await page.locator('#rapport tbody tr').count(), 2);
  assert.match(await rapport.innerText(), /Droit arrêté au\s+dim\. 25 oct\. 2026/);
  assert.match(await rapport.innerText(), /depuis « Expiration du délai d'oppositi »/);  // 30 caractères

  await page.evaluate(() => { Quantieme.basculerAgenda(); Quantieme.imprimerAgenda(); });
  assert.equal(await page.locator('#rapport h1').innerText(), 'Agenda des échéances');
  assert.match(await rapport.innerText(), /1 dossier suivi/);
  assert.equal(await page.evaluate(() => window.__impressions), 2);
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});
