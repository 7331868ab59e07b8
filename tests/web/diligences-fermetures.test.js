// Échap ferme les fenêtres de Zezevovovo comme le dit l'aide du clavier : les quatre formulaires des
// registres, la fenêtre de détail et celle de la prescription ; un formulaire où l'on a tapé demande
// avant d'abandonner la saisie, et une couche légère ouverte au-dessus se ferme seule d'abord.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur, demarrageFini, semerProfil } = require('./navigateur.js');

const PID = 'p1767225600000';
let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const BASE = {
  soc: [{ ref: 'SOC-1', nom: 'Atelier Verneuil', forme: 'SAS', stat: 'Active', tags: [] }],
  ctr: [{ ref: 'CTR-0001', titre: 'Fourniture', type: 'Fourniture', stat: 'En cours', fin: '2027-03-01', tags: [] }],
  lit: [{ ref: 'LIT-0001', obj: 'Impayé', adv: 'Cobalt', stat: 'Actif', niv: 'Eleve', risque: '12000', date: '2025-01-10', tags: [], events: [] }],
  cons: [],
};

async function ouvrir() {
  const page = await nav.nouvellePage({ viewport: { width: 1280, height: 860 } });
  await semerProfil(page, PID, BASE);
  await page.goto(nav.base + 'diligences.html');
  await demarrageFini(page);
  await page.evaluate(() => document.getElementById('notif-close-btn')?.click());
  return page;
}

const ouverte = (page, id) => page.evaluate((id) => !!document.getElementById(id)?.classList.contains('open'), id);

test('Échap ferme chaque formulaire des registres et rend le focus à son bouton', async () => {
  const page = await ouvrir();
  for (const [p, bouton, fenetre, champ] of [
    ['societes', 'btn-new-soc', 'm-soc', 's-nom'], ['contrats', 'btn-new-ctr', 'm-ctr', 'c-titre'],
    ['litiges', 'btn-new-lit', 'm-lit', 'l-obj'], ['consultations', 'btn-new-cons', 'm-cons', 'k-obj'],
  ]) {
    await page.evaluate((p) => goPage(p), p);
    await page.click('#' + bouton);
    await page.waitForFunction((c) => document.activeElement?.id === c, champ);
    assert.equal(await ouverte(page, fenetre), true, fenetre + ' ouverte');
    await page.keyboard.press('Escape');
    assert.equal(await ouverte(page, fenetre), false, fenetre + ' fermée par Échap, depuis son premier champ');
    assert.equal(await page.evaluate(() => document.activeElement?.id), bouton, 'le focus revient au bouton qui l’a ouverte');
  }
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});

test('Échap sur un formulaire saisi : la question d’abord, rien d’enregistré', async () => {
  const page = await ouvrir();
  const questions = [];
  let reponse = false;
  page.on('dialog', (d) => { questions.push(d.message()); if (reponse) d.accept(); else d.dismiss(); });
  await page.evaluate(() => goPage('litiges'));
  await page.click('#btn-new-lit');
  await page.waitForFunction(() => document.activeElement?.id === 'l-obj');
  await page.keyboard.type('Nouvelle affaire');
  await page.keyboard.press('Escape');
  assert.equal(questions.length, 1, 'une question avant d’abandonner la saisie');
  assert.match(questions[0], /sans enregistrer/);
  assert.equal(await ouverte(page, 'm-lit'), true, 'refusée : le formulaire reste, avec ce qui est tapé');
  assert.equal(await page.inputValue('#l-obj'), 'Nouvelle affaire');
  reponse = true;
  await page.keyboard.press('Escape');
  assert.equal(await ouverte(page, 'm-lit'), false);
  assert.equal(await page.evaluate(() => DB.lit.length), 1, 'rien n’est enregistré');
  // Rouvert pour une fiche existante, le formulaire n'est plus « saisi » : Échap ferme sans question.
  await page.evaluate(() => editLit(0));
  await page.waitForFunction(() => document.activeElement?.id === 'l-obj');
  await page.keyboard.press('Escape');
  assert.equal(questions.length, 2);
  assert.equal(await ouverte(page, 'm-lit'), false);
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});

test('Échap ferme la fenêtre de détail et celle de la prescription ; une fenêtre légère au-dessus part seule d’abord', async () => {
  const page = await ouvrir();
  for (const reg of ['soc', 'ctr', 'lit']) {
    await page.evaluate((reg) => showDetailModal(reg, 0), reg);
    assert.equal(await ouverte(page, 'detail-modal-bg'), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.querySelector('#detail-modal-bg.open')), null, 'détail ' + reg + ' fermé');
  }
  await page.evaluate(() => goPage('prescription'));
  await page.click('#presc-grid .presc-card[data-i="0"]');
  assert.equal(await ouverte(page, 'm-presc'), true);
  // L'aide du clavier ouverte par-dessus : le premier Échap la ferme, le second la fenêtre.
  await page.evaluate(() => _navAideClavier(true));
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.getElementById('kb-help-overlay').classList.contains('show')), false);
  assert.equal(await ouverte(page, 'm-presc'), true, 'la fenêtre reste sous l’aide fermée');
  await page.keyboard.press('Escape');
  assert.equal(await ouverte(page, 'm-presc'), false);
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});
