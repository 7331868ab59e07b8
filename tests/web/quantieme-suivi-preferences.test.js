// Préférences et puce de vérification de Dodevozez dans Chromium : champs invalides ignorés, nuit de
// la suite prioritaire, trois états de la puce et l'invite d'attestation.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme, choisir } = require('./quantieme-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

test('préférences : valeurs invalides ignorées, nuit de la suite prioritaire', async () => {
  const page = await ouvrirQuantieme(nav, '', {
    stockage: { quantieme_vu: '1', droit_sombre: '0', quantieme_prefs: '{"echelle":130,"densite":90,"palette":"ocean","sombre":true}' },
  });
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--acc').trim()), '11,61,145');
  assert.equal(await page.evaluate(() => document.body.classList.contains('sombre')), false);
  assert.deepEqual(await page.evaluate(() => [Quantieme.app.prefs.echelle, Quantieme.app.prefs.densite]), [100, 88]);
  await page.click('#bt-nuit');
  assert.equal(await page.evaluate(() => localStorage.getItem('droit_sombre')), '1');
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('quantieme_prefs')).sombre), true);
  await page.context().close();
});

test('puce de vérification : à vérifier, vérifiée, à reprendre', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  const puce = page.locator('#puce-verif');
  assert.match(await puce.innerText(), /^!\s+À vérifier par vous sur Légifrance : chaque délai cite son article/);
  await page.click('#puce-verif .puce-tete');
  assert.match(await puce.innerText(), /Ordalis garde cette attestation sur cet appareil, pour cette procédure\./);

  // Annuler l'invite ne change rien.
  page.once('dialog', (d) => d.dismiss());
  await page.click('[data-verif="attester"]');
  assert.match(await puce.innerText(), /^!/);

  // Une réponse vide atteste sans nom.
  page.once('dialog', (d) => {
    assert.equal(d.message(), 'Vous attestez avoir contrôlé les délais de « ' +
      "Injonction de payer — signification de l'ordonnance » au regard des textes en vigueur.\n\nNom ou initiales (facultatif) :");
    d.accept('');
  });
  await page.click('[data-verif="attester"]');
  assert.equal(await page.locator('#bulle').innerText(), 'Procédure marquée comme vérifiée.');
  // ✓ et ▾ deviennent des icônes dessinées (icones.js) : l'état se lit aussi dans la classe.
  assert.equal(await puce.getAttribute('class'), 'puce-verif verif-valide');
  assert.equal((await puce.innerText()).trim(), 'Vérifiée le lun. 02 mars 2026');

  // Le référentiel a changé depuis : à reprendre.
  await page.evaluate(() => {
    localStorage.setItem('quantieme_verifications', JSON.stringify({ ipayer: { le: '2026-03-02', par: 'JD', arrete: '2025-01-01' } }));
    Quantieme.chargerVerifications();
    Quantieme.majBandeauVerification();
  });
  assert.match(await puce.innerText(), /^⚠\s+Vérification à reprendre/);
  await page.click('#puce-verif .puce-tete');
  await page.click('[data-verif="retirer"]');
  assert.equal(await page.locator('#bulle').innerText(), 'Attestation retirée.');
  assert.match(await puce.innerText(), /^!/);
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});

test('réglages du panneau : palette, fond et taille du texte enregistrés et appliqués', async () => {
  const page = await ouvrirQuantieme(nav, '', { stockage: { quantieme_vu: '1', droit_sombre: '0' } });
  await choisir(page, 'ipayer');
  await page.click('#bt-dossier');
  const prefs = () => page.evaluate(() => JSON.parse(localStorage.getItem('quantieme_prefs')));
  const acc = () => page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--acc').trim());
  assert.equal(await page.locator('#pan-affichage [data-palette="vives"]').getAttribute('aria-pressed'), 'true');
  await page.click('#pan-affichage [data-palette="ocean"]');
  assert.equal(await acc(), '11,61,145');
  assert.equal((await prefs()).palette, 'ocean');
  assert.equal(await page.locator('#pan-affichage [data-palette="ocean"]').getAttribute('aria-pressed'), 'true');
  // La frise reprend les couleurs de la palette.
  assert.equal(await page.evaluate(() => document.querySelector('.fr-col').style.getPropertyValue('--c')), '11,61,145');

  await page.click('#pan-affichage [data-fond="sombre"]');
  assert.deepEqual(await page.evaluate(() => [document.body.classList.contains('sombre'), localStorage.getItem('droit_sombre'),
    document.getElementById('bt-nuit').textContent]), [true, '1', '☀ Jour']);
  assert.equal((await prefs()).sombre, true);
  // Le bouton de nuit de la barre remet le jour et les boutons « Fond » le suivent.
  await page.evaluate(() => document.getElementById('bt-nuit').click());
  assert.equal(await page.locator('#pan-affichage [data-fond="clair"]').getAttribute('aria-pressed'), 'true');

  const curseur = page.locator('#pan-echelle');
  await curseur.focus();
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.locator('#pan-echelle-libelle').innerText(), 'Taille du texte — 110 %');
  assert.equal((await prefs()).echelle, 110);
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--ech').trim()), '1.1');
  await page.reload();
  await page.waitForFunction(() => !!window.Quantieme && typeof Quantieme.app === 'object' && Quantieme.app.prefs);
  assert.deepEqual(await page.evaluate(() => [Quantieme.app.prefs.echelle, Quantieme.app.prefs.palette]), [110, 'ocean']);
  await page.context().close();
});
